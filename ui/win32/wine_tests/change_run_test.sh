#!/usr/bin/env bash
# Morvale.exe with three system files: the main window (client area 437 x 176 at 96 DPI, the label's
# five lines, the button focused), then the change run through its boxes with xdotool: Escape on the
# confirmation changes nothing; OK writes both keys into every system file, with the window disabled
# while the success box is up; the files are checked by their values read back; the window closes
# with exit status 0.
# Usage: change_run_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
setup "$@"

make_installation sysdat.ini b_sysdat.ini t_sysdat5.ini
write_sample "$inst/system/sysdat.txt"        # not a system file: never touched
mkdir -p "$inst/system/sub"
write_sample "$inst/system/sub/sysdat.ini"    # in a sub-folder: never touched
untouched_before=$(cat "$inst/system/sysdat.txt" "$inst/system/sub/sysdat.ini" | md5sum)

expect_rates() {  # expect_rates WHAT EXCISE OLD
  local file
  for file in sysdat.ini b_sysdat.ini t_sysdat5.ini; do
    check_eq "$1: $file Unit/ExciseTax" "$2" "$(ini_value "$inst/system/$file" Unit ExciseTax)"
    check_eq "$1: $file Unit/OldExciseTax" "$3" "$(ini_value "$inst/system/$file" Unit OldExciseTax)"
  done
}

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
check_eq "client area at 96 DPI" "437 176" "$(fact client)"
check_eq "screen DPI" 96 "$(fact system-dpi)"
check_eq "button place in the client area" "120 112 193 49" "$(button_in_client)"
check_eq "window enabled" 1 "$(fact enabled)"
check_eq "button caption" "実　行" "$(fact button | cut -d' ' -f5-)"
check_eq "button has the focus" 1 "$(fact focus-on-button)"
check_eq "label" "Vanteo賃貸版の消費税率を１０％に変更します。
実行ボタンをクリックしてください。

※変更されるのはVanteo内の設定用消費税です。
実データの変更作業はツールでは行いませんのでご注意ください。" "$(fact label)"
shoot main-window "$main_title"

# Enter presses the focused button; Escape on the confirmation is Cancel.
confirm=変更実行の確認
key_to window "$main_title" Return
if wait_for box "$confirm"; then
  check_eq "confirmation: owner" "$main_title" "$(fact owner)"
  check_eq "confirmation: icon" question "$(fact icon)"
  check_eq "confirmation: text" "変更を実施しますが、よろしいですか？" "$(fact text)"
  check_eq "confirmation: buttons" "OK キャンセル" "$(fact button | cut -d' ' -f5- | paste -sd' ')"
  shoot confirmation "$confirm"
  key_to box "$confirm" Escape
  wait_gone box "$confirm" || fail "Escape left the confirmation open"
else
  fail "Enter on the main window showed no confirmation"
fi
expect_rates "after Cancel" 1.08 1.05
expect_fact "window enabled after Cancel" window "$main_title" enabled 1

# The mouse this time, and OK.
probe_out window "$main_title"
click_button "実　行"
success=変更正常終了
if wait_for box "$confirm"; then
  click_button OK
  if wait_for box "$success"; then
    check_eq "success: owner" "$main_title" "$(fact owner)"
    check_eq "success: owner disabled during the run" 0 "$(fact owner-enabled)"
    check_eq "success: icon" information "$(fact icon)"
    check_eq "success: text" "変更が正常に終了しました" "$(fact text)"
    check_eq "success: buttons" OK "$(fact button | cut -d' ' -f5-)"
    shoot success "$success"
    key_to box "$success" Return
    wait_gone box "$success" || fail "Enter left the success box open"
  else
    fail "no success box after OK"
  fi
else
  fail "a click on the button showed no confirmation"
fi
expect_rates "after OK" 1.10 1.08
for file in sysdat.ini b_sysdat.ini t_sysdat5.ini; do
  check_eq "$file Company/Name kept" 株式会社ヴァンテオ "$(ini_value "$inst/system/$file" Company Name)"
  check_eq "$file Unit/Round kept" 1 "$(ini_value "$inst/system/$file" Unit Round)"
  check_eq "$file Other/ExciseTax kept" 0.5 "$(ini_value "$inst/system/$file" Other ExciseTax)"
done
check_eq "other files untouched" "$untouched_before" \
  "$(cat "$inst/system/sysdat.txt" "$inst/system/sub/sysdat.ini" | md5sum)"
expect_fact "window enabled again" window "$main_title" enabled 1
expect_fact "button has the focus again" window "$main_title" focus-on-button 1

key_to window "$main_title" alt+F4
wait_exit
check_eq "exit status after closing" 0 "$exit_status"
finish
