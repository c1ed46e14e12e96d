#!/usr/bin/env bash
# A system file another program has open for itself (sharing nothing, as the business application
# may hold its files): the change run stops there with error 75, and the box says why in the
# system's words (ERROR_SHARING_VIOLATION, as FormatMessageW gives it); the file listed before it
# has its new values, the held one keeps its bytes, and no success box follows. Once the other
# program lets go, a second run changes it.
# Usage: held_file_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/run_once.sh"
setup "$@"

# wine lists a folder sorted by name: b_sysdat.ini is written first, then sysdat.ini is refused.
make_installation b_sysdat.ini sysdat.ini
held=$inst/system/sysdat.ini
held_before=$(md5sum <"$held")
wine "$probe" error-text 32 >"$tmp/reason.txt" 2>/dev/null || fail_now "no system text for error 32"
reason=$(tr -d '\r' <"$tmp/reason.txt" | sed -n 's/^error-text //p')
[ -n "$reason" ] || fail_now "an empty system text for error 32"

held_windows=$(wine winepath -w "$held" 2>/dev/null | tr -d '\r')
wine "$probe" hold "$held_windows" >"$tmp/hold.txt" 2>/dev/null </dev/null &
holder_pid=$!
at_exit "end_process $holder_pid"
# shellcheck disable=SC2317  # (called by wait_until)
holding() { grep -q '^held 1' "$tmp/hold.txt" 2>/dev/null; }
wait_until "the file held by another program" holding

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
if run_once Morvale 変更正常終了; then
  check_eq "error box: icon" warning "$(fact icon)"
  check_eq "error box: text" "エラー番号：75
エラー詳細：システムファイルに書き込めませんでした：sysdat.ini
$reason" "$(fact text)"
  shoot held-file-error Morvale
  close_box Morvale
  probe_out box 変更正常終了 && fail "a success box after the refused write"
fi
check_eq "b_sysdat.ini written: ExciseTax" 1.10 "$(ini_value "$inst/system/b_sysdat.ini" Unit ExciseTax)"
check_eq "sysdat.ini unchanged while held" "$held_before" "$(md5sum <"$held")"

end_process "$holder_pid"
if run_once 変更正常終了 Morvale; then
  close_box 変更正常終了
fi
check_eq "sysdat.ini written once let go: ExciseTax" 1.10 "$(ini_value "$held" Unit ExciseTax)"
close_program
finish
