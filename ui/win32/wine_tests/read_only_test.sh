#!/usr/bin/env bash
# A system file the program may not write: the change run stops there and reports it in the warning
# box (no caption of its own, so "Morvale"), with error 75, the file's name and the system's reason
# (ERROR_ACCESS_DENIED in FormatMessageW's words); the file listed
# before it has its new values, the refused one keeps its bytes, and no success box follows.
# wine runs as root here, which passes Unix permission checks, so the file is made immutable.
# Usage: read_only_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
setup "$@"
command -v chattr >/dev/null || skip "chattr is not installed"

# wine lists a folder sorted by name: b_sysdat.ini is written first, then sysdat.ini is refused.
make_installation b_sysdat.ini sysdat.ini
refused=$inst/system/sysdat.ini
chattr +i "$refused" 2>/dev/null || skip "this file system cannot make a file immutable"
at_exit "chattr -i '$refused'"
refused_before=$(md5sum <"$refused")
wine "$probe" error-text 5 >"$tmp/reason.txt" 2>/dev/null || fail_now "no system text for error 5"
reason=$(tr -d '\r' <"$tmp/reason.txt" | sed -n 's/^error-text //p')

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
click_button "実　行"
if wait_for box 変更実行の確認; then
  click_button OK
else
  fail "no confirmation"
fi
if wait_for box Morvale; then
  check_eq "error box: owner" "$main_title" "$(fact owner)"
  check_eq "error box: owner disabled during the run" 0 "$(fact owner-enabled)"
  check_eq "error box: icon" warning "$(fact icon)"
  check_eq "error box: text" "エラー番号：75
エラー詳細：システムファイルに書き込めませんでした：sysdat.ini
$reason" "$(fact text)"
  check_eq "error box: buttons" OK "$(fact button | cut -d' ' -f5-)"
  shoot write-refused Morvale
  key_to box Morvale Return
  wait_gone box Morvale || fail "Enter left the error box open"
else
  fail "no error box for the refused write"
fi
check_eq "b_sysdat.ini written: ExciseTax" 1.10 "$(ini_value "$inst/system/b_sysdat.ini" Unit ExciseTax)"
check_eq "b_sysdat.ini written: OldExciseTax" 1.08 "$(ini_value "$inst/system/b_sysdat.ini" Unit OldExciseTax)"
check_eq "sysdat.ini unchanged" "$refused_before" "$(md5sum <"$refused")"
# The click has returned once the window is enabled again: a success box would have come before.
expect_fact "window enabled again" window "$main_title" enabled 1
probe_out box 変更正常終了 && fail "a success box after a refused write"

key_to window "$main_title" alt+F4
wait_exit
check_eq "exit status after closing" 0 "$exit_status"
finish
