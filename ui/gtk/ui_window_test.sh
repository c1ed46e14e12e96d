#!/usr/bin/env bash
# The real program under a private Xvfb: copied into a temp installation folder it shows its window
# (title, client size at 96 and 144 DPI, fixed size without minimise/maximise, the three icon
# sizes, the explanation inside its label box); in the C locale it shows the same Japanese title
# and texts; started through a symlink it still finds the folder it really lives in; without a
# system folder it shows only the start-up error, free-standing, and ends with status 1 after
# Enter. With --wm the same runs under the xfwm4 window manager, which is asked what it makes of
# each window (title, allowed actions, fixed size, owner), and the screenshots show its frames.
# Usage: ui_window_test.sh PROGRAM ARTIFACT_FOLDER [--wm]
set -uo pipefail
program=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
# shellcheck source-path=SCRIPTDIR source=ui_test_lib.sh
. "$here/ui_test_lib.sh"
ui_require_tools
ui_options "${@:3}"
ui_begin "${2:-$PWD/artifacts}"
ui_start_display

startup_title="消費税対応ツール起動"

install_program() {  # FOLDER [with-system]
  mkdir -p "$1"
  cp "$program" "$1/morvale"
  if [ "${2:-}" = with-system ]; then
    mkdir -p "$1/system"
    printf '[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\n' >"$1/system/sysdat.ini"
  fi
}

# check_functions WINDOW LABEL: WINDOW asks the window manager (Motif hints: flags, functions,
# decorations) for move and close only: no resize, minimise or maximise.
check_functions() {
  local window=$1 label=$2 functions bit
  functions=$(xprop -id "$window" _MOTIF_WM_HINTS | awk -F'[=,]' '{print $3}' | tr -d ' ')
  [ -n "$functions" ] || fail_now "[$label] no _MOTIF_WM_HINTS"
  for bit in "4 move" "32 close"; do
    ((functions & ${bit% *})) || fail_now "[$label] window lacks the ${bit#* } function ($functions)"
  done
  for bit in "2 resize" "8 minimise" "16 maximise"; do
    ((functions & ${bit% *})) && fail_now "[$label] window offers ${bit#* } ($functions)"
  done
  echo "ok [$label]: functions $functions (move, close only)"
}

# --- the main window at 96 and at 144 DPI (Xft.dpi) --------------------------------------------
install_program "$tmp/インストール" with-system

# check_main_window DPI: the window's size, hints, icon and explanation at DPI; what it shows is
# kept in $tmp/main-DPI.png.
check_main_window() {
  local dpi=$1 shot=main-window-$1dpi window width height want_width want_height hints
  local icons size
  # Xlib reads resources from the file XENVIRONMENT names when the server has none.
  echo "Xft.dpi: $dpi" >"$tmp/xresources"
  ui_launch main "$tmp/インストール/morvale" XENVIRONMENT="$tmp/xresources"
  ui_wait_window "$main_title"
  window=$UI_WINDOW
  read -r width height _ _ < <(ui_geometry "$window")
  want_width=$(ui_twips 6555 "$dpi")
  want_height=$(ui_twips 2640 "$dpi")
  if [ "$width" -ne "$want_width" ] || [ "$height" -ne "$want_height" ]; then
    fail_now "[$dpi dpi] client area ${width}x${height}, want ${want_width}x${want_height}"
  fi
  echo "ok [$dpi dpi]: client area ${width}x${height}"

  hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  if ! grep -q "minimum size: $want_width by $want_height" <<<"$hints" ||
    ! grep -q "maximum size: $want_width by $want_height" <<<"$hints"; then
    fail_now "[$dpi dpi] window is resizable: $hints"
  fi
  echo "ok [$dpi dpi]: minimum = maximum size"

  check_functions "$window" "$dpi dpi"

  icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -dc '0-9x\n')
  for size in 48x48 32x32 24x24; do
    grep -qx "$size" <<<"$icons" || fail_now "window icon lacks the $size image (has: $icons)"
  done
  echo "ok [$dpi dpi]: icon images $(tr '\n' ' ' <<<"$icons")"

  ui_check_managed "$window" "$main_title" -
  ui_screenshot "$shot" "$window"
  ui_client_picture "$window" "$tmp/main-$dpi.png"
  check_label_ink "$tmp/main-$dpi.png" "$dpi"
  end_process "$UI_LAST_PID"
  ui_wait_gone "$main_title"
}

# check_label_ink PICTURE DPI: in PICTURE of the client area, the explanation's ink, found inside
# the frame, lies within the
# label's box (frame at 120,120 twips, 6255 x 1335; the label 120,240 inside it, 5775 x 975), is
# at least four lines of the 9-point font tall, and shows the empty third line.
check_label_ink() {
  local picture=$1 dpi=$2
  local frame_left frame_top frame_width frame_height label_left label_top label_right label_bottom
  frame_left=$(ui_twips 120 "$dpi")
  frame_top=$(ui_twips 120 "$dpi")
  frame_width=$(ui_twips 6255 "$dpi")
  frame_height=$(ui_twips 1335 "$dpi")
  label_left=$(ui_twips 240 "$dpi")
  label_top=$(ui_twips 360 "$dpi")
  label_right=$((label_left + $(ui_twips 5775 "$dpi")))
  label_bottom=$((label_top + $(ui_twips 975 "$dpi")))
  local inset=3  # keeps the frame's own border out of the picture
  local region="$((frame_width - 2 * inset))x$((frame_height - 2 * inset))+$((frame_left + inset))+$((frame_top + inset))"
  local profile
  profile=$(convert "$picture" -crop "$region" +repage -colorspace gray -threshold 50% -negate txt:- |
    awk -v ox=$((frame_left + inset)) -v oy=$((frame_top + inset)) -F'[,: ]+' '
      NR > 1 && $0 ~ /#FFFFFF|white|gray\(255\)/ {
        x = $1 + ox; y = $2 + oy; ink[y] = 1
        if (!n++ || x < l) l = x; if (x > r) r = x; if (!t || y < t) t = y; if (y > b) b = y }
      END {
        gap = 0; run = 0
        for (y = t; y <= b; y++) { if (y in ink) run = 0; else if (++run > gap) gap = run }
        print l, t, r, b, gap }')
  local ink_left ink_top ink_right ink_bottom widest_gap
  read -r ink_left ink_top ink_right ink_bottom widest_gap <<<"$profile"
  [ -n "$ink_bottom" ] || fail_now "[$dpi dpi] no text found inside the frame"
  echo "[$dpi dpi] label text ink: x $ink_left..$ink_right, y $ink_top..$ink_bottom," \
    "widest empty band $widest_gap px; label box x $label_left..$label_right, y $label_top..$label_bottom"
  if [ "$ink_left" -lt "$label_left" ] || [ "$ink_right" -ge "$label_right" ] ||
    [ "$ink_top" -lt "$label_top" ] || [ "$ink_bottom" -ge "$label_bottom" ]; then
    fail_now "[$dpi dpi] label text outside its box"
  fi
  local font_pixels=$(((9 * dpi + 36) / 72))
  [ $((ink_bottom - ink_top)) -ge $((4 * font_pixels)) ] ||
    fail_now "[$dpi dpi] label text is $((ink_bottom - ink_top)) px tall: fewer than five lines shown"
  [ "$widest_gap" -ge $((font_pixels / 2)) ] || fail_now "[$dpi dpi] no empty third line in the label"
  echo "ok [$dpi dpi]: five lines inside the label box"
}

for dpi in 96 144; do
  check_main_window "$dpi"
done

# --- in the C locale (no LANG, LC_ALL=C) the same Japanese title and the same texts -------------
c_locale=(-u LANG -u LANGUAGE LC_ALL=C)
ui_launch c-locale "$tmp/インストール/morvale" "${c_locale[@]}"
ui_wait_window "$main_title"
ui_client_picture "$UI_WINDOW" "$tmp/main-c-locale.png"
ui_same_picture "$tmp/main-c-locale.png" "$tmp/main-96.png" ||
  fail_now "in the C locale the window shows other texts (see differs-*.png in $ARTIFACTS)"
echo "ok: in the C locale the window is titled $main_title and shows the same texts"
end_process "$UI_LAST_PID"
ui_wait_gone "$main_title"

# --- started through a symlink, the program works from the folder the executable is in --------
mkdir -p "$tmp/elsewhere"
ln -s "$tmp/インストール/morvale" "$tmp/elsewhere/morvale"
ui_launch link "$tmp/elsewhere/morvale"
ui_wait_window "$main_title"
echo "ok: started through a symlink, the window shows"
end_process "$UI_LAST_PID"
ui_wait_gone "$main_title"

# --- no system folder: only the start-up error, free-standing; Enter ends with status 1 -------
install_program "$tmp/空のフォルダ"
# check_startup_error NAME [ENV...]: the start-up error of a program started with ENV; what it
# shows is kept in $tmp/startup-NAME.png.
check_startup_error() {
  local name=$1 box
  shift
  ui_launch "startup-$name" "$tmp/空のフォルダ/morvale" "$@"
  ui_wait_window "$startup_title"
  box=$UI_WINDOW
  ui_window_shown "$main_title" && fail_now "[$name] the main window is shown beside the start-up error"
  xprop -id "$box" WM_TRANSIENT_FOR | grep -q 'window id' &&
    fail_now "[$name] the start-up error has an owner"
  check_functions "$box" "$name, start-up error"
  ui_check_managed "$box" "$startup_title" -
  ui_client_picture "$box" "$tmp/startup-$name.png"
  [ "$name" = utf-8 ] && ui_screenshot startup-error "$box"
  ui_keys "$box" Return
  ui_wait_exit "$UI_LAST_PID"
  [ "$UI_STATUS" -eq 1 ] || fail_now "[$name] exit status $UI_STATUS after the start-up error, want 1"
  ui_window_shown "$main_title" && fail_now "[$name] the main window appeared after the start-up error"
  echo "ok [$name]: start-up error alone, exit status 1"
}
check_startup_error utf-8
check_startup_error c-locale "${c_locale[@]}"
ui_same_picture "$tmp/startup-c-locale.png" "$tmp/startup-utf-8.png" ||
  fail_now "in the C locale the start-up error shows other texts"
echo "ok: in the C locale the start-up error is titled $startup_title and shows the same texts"
echo "screenshots in $ARTIFACTS"
finish
