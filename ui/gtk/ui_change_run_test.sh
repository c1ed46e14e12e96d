#!/usr/bin/env bash
# The change run through the real program under a private Xvfb. The installation folder's name
# holds ソ and 表 (Shift_JIS second byte 0x5C); its three system files are Shift_JIS text with
# comments and other sections, two with CR LF and one with LF only. Enter on the confirmation
# picks Cancel and Escape cancels too (nothing changes); OK gives the success box, after which
# each file differs from before only in its two Unit lines; a second run changes nothing more; a
# read-only file gives the error box titled Morvale and stays as it was. With --wm the same runs
# under the xfwm4 window manager, which is asked what it makes of each box (title, allowed
# actions, fixed size, owned by the main window), and the screenshots show its frames.
# Usage: ui_change_run_test.sh PROGRAM ARTIFACT_FOLDER [--wm]
set -uo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source-path=SCRIPTDIR source=ui_test_lib.sh
. "$here/ui_test_lib.sh"
ui_require_tools iconv
ui_options "${@:3}"
ui_begin "${2:-$PWD/artifacts}"
ui_start_display

install="$tmp/Vanteoソフト表"
mkdir -p "$install/system" "$tmp/before" "$tmp/expected"
cp "$program" "$install/morvale"

# system_file NAME EOL EXCISE OLD UNIT_EOL: prints file NAME as Shift_JIS, every line ended by EOL
# except the two Unit lines, which carry EXCISE and OLD and end with UNIT_EOL.
system_file() {
  local name=$1 eol=$2 excise=$3 old=$4 unit_eol=$5 line
  while IFS= read -r line; do
    case $line in
      @EXCISE) printf 'ExciseTax=%s%b' "$excise" "$unit_eol" ;;
      @OLD) printf 'OldExciseTax=%s%b' "$old" "$unit_eol" ;;
      *) printf '%s%b' "$line" "$eol" ;;
    esac
  done <"$tmp/$name.txt" | iconv -f UTF-8 -t CP932
}

cat >"$tmp/sysdat.ini.txt" <<'TEXT'
; Vanteo 賃貸版 システム設定
[System]
Company=株式会社ソフト表示
Folder=C:\Vanteo\データ表
[Unit]
@EXCISE
; 旧税率
@OLD
Rounding=切り捨て
[Print]
Title=請求書（控）
TEXT
cat >"$tmp/b_sysdat01.ini.txt" <<'TEXT'
[Unit]
Name=消費税
@OLD
@EXCISE
[Unitx]
ExciseTax=9.99
TEXT
cat >"$tmp/t_sysdat2.ini.txt" <<'TEXT'
;コメント：表計算ソフト
[Other]
ExciseTax=0.00
[Unit]
@EXCISE
@OLD

[Tail]
Memo=予定表
TEXT
files=(sysdat.ini b_sysdat01.ini t_sysdat2.ini)
declare -A eols=([sysdat.ini]='\r\n' [b_sysdat01.ini]='\r\n' [t_sysdat2.ini]='\n')
for f in "${files[@]}"; do
  system_file "$f" "${eols[$f]}" 1.08 1.05 "${eols[$f]}" >"$tmp/before/$f"
  system_file "$f" "${eols[$f]}" 1.10 1.08 '\r\n' >"$tmp/expected/$f"
  cp "$tmp/before/$f" "$install/system/$f"
done
# The folder name's point: in Shift_JIS both characters end in the byte of a backslash.
[ "$(printf 'ソ表' | iconv -f UTF-8 -t CP932 | od -An -tx1 | tr -d ' \n')" = 835c955c ] ||
  fail_now "ソ and 表 should be 83 5C and 95 5C in Shift_JIS"

# expect_files STATE: every system file equals the copy in $tmp/STATE, byte for byte.
expect_files() {
  local f
  for f in "${files[@]}"; do
    cmp -s "$install/system/$f" "$tmp/$1/$f" ||
      fail_now "$f differs from $1: $(cmp "$install/system/$f" "$tmp/$1/$f" 2>&1)"
  done
}

# press KEY: presses Command1 from the keyboard and waits for the confirmation box.
press() {
  ui_keys "$main" "$1"
  ui_wait_window "$confirm_title"
  confirm=$UI_WINDOW
  xprop -id "$confirm" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" ||
    fail_now "the confirmation box is not owned by the main window"
}

# wait_box TITLE: waits for the box titled TITLE, owned by the main window, and sets box.
wait_box() {
  ui_wait_window "$1"
  box=$UI_WINDOW
  xprop -id "$box" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$main")" ||
    fail_now "the box titled $1 is not owned by the main window"
  ui_check_managed "$box" "$1" "$main"
}

# Command1's middle at 96 DPI (1800, 1680 twips; 2895 x 735).
command1_x=$(ui_twips $((1800 + 2895 / 2)) 96)
command1_y=$(ui_twips $((1680 + 735 / 2)) 96)

# click_command1_beside BOX: clicks that point of Command1 once BOX, just moved aside, leaves it
# uncovered (the X server and the window manager carry the move out at their own time).
click_command1_beside() {
  local bw bh bx by mw mh mx my left right top bottom until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  while :; do
    read -r bw bh bx by < <(ui_geometry "$1")
    read -r left right top bottom < <(ui_frame_extents "$1")
    read -r mw mh mx my < <(ui_geometry "$main")
    if [ $((mx + command1_x)) -lt $((bx - left)) ] || [ $((mx + command1_x)) -ge $((bx + bw + right)) ] ||
      [ $((my + command1_y)) -lt $((by - top)) ] || [ $((my + command1_y)) -ge $((by + bh + bottom)) ]; then
      break
    fi
    before "$until_ms" ||
      fail_now "the box still covers Command1 at $command1_x,$command1_y after $MORVALE_WAIT_SECONDS s (box ${bw}x${bh}+$bx+$by, window ${mw}x${mh}+$mx+$my)"
    sleep 0.1
  done
  ui_click "$main" "$command1_x" "$command1_y"
}

ui_launch program "$install/morvale"
ui_wait_window "$main_title"
main=$UI_WINDOW

# Enter on the confirmation picks its default, Cancel.
press Return
ui_check_managed "$confirm" "$confirm_title" "$main"
ui_screenshot confirmation "$confirm"
ui_keys "$confirm" Return
ui_wait_gone "$confirm_title"
# Space presses Command1 again; the box is back only after the first press was done with.
press space
ui_window_shown "$success_title" && fail_now "Cancel went on to the success box"
expect_files before
echo "ok: Enter on the confirmation cancels; nothing changed"

ui_keys "$confirm" Escape
ui_wait_gone "$confirm_title"
press Return
ui_window_shown "$success_title" && fail_now "Escape went on to the success box"
expect_files before
echo "ok: Escape on the confirmation cancels; nothing changed"

# OK: focus moves back from the default Cancel to OK.
ui_keys "$confirm" shift+Tab Return
wait_box "$success_title"
success=$box
ui_screenshot success "$success"
# The window is disabled while the success box is open. A click on Command1 (the box moved aside
# first, as it is centred over the window) starts nothing and leaves the box open; Enter aimed at
# the window goes to the box, as on Windows, and closes it, and starts nothing either.
xdotool windowmove "$success" 600 560
click_command1_beside "$success"
# What must not come is given a short while to show itself.
sleep 1
ui_window_shown "$confirm_title" && fail_now "the disabled window took the click"
ui_window_shown "$success_title" || fail_now "a click on the disabled window closed the success box"
ui_keys "$main" Return
ui_wait_gone "$success_title"
sleep 1
ui_window_shown "$confirm_title" && fail_now "the disabled window took Enter"
expect_files expected
echo "ok: after OK each file differs only in its two Unit lines"

press Return
ui_keys "$confirm" shift+Tab Return
wait_box "$success_title"
ui_keys "$box" Return
ui_wait_gone "$success_title"
expect_files expected
echo "ok: a second run leaves the files as the first did"

# A read-only file: the error box titled Morvale, and the file keeps its bytes.
readonly_file=b_sysdat01.ini
cp "$tmp/before/$readonly_file" "$install/system/$readonly_file"
chmod 0444 "$install/system/$readonly_file"
press Return
ui_keys "$confirm" shift+Tab Return
wait_box "$error_title"
error=$box
ui_window_shown "$success_title" && fail_now "success shown beside the error"
ui_screenshot write-error "$error"
ui_keys "$error" Return
ui_wait_gone "$error_title"
cmp -s "$install/system/$readonly_file" "$tmp/before/$readonly_file" ||
  fail_now "the read-only $readonly_file was changed"
ui_window_shown "$success_title" && fail_now "success shown after the error"
echo "ok: the read-only file gives the error box and stays unchanged"

ui_window_shown "$main_title" || fail_now "the main window is gone"
echo "screenshots in $ARTIFACTS"
finish
