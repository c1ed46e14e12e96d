#!/usr/bin/env bash
# The change run failing inside the button's click, raised as a C++ exception deep in the run: a
# system file whose name code page 932 cannot hold (é) would be written under another name, so the
# run raises error 52 for it. The exception must end inside the program, never unwind into the
# system's frames that called the window procedure (the 32-bit program would end there): the
# warning box names the error and the file, the main window stays there behind it, the file keeps
# its bytes, no success box follows, and the window works on: a second run fails the same way, and
# closing it ends the program with status 0.
# Usage: run_error_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
setup "$@"

make_installation sysdat.ini é_sysdat.ini
unnamed=$inst/system/é_sysdat.ini
unnamed_before=$(md5sum <"$unnamed")
error_text="エラー番号：52
エラー詳細：ファイル名をシステムの文字コードで表せないため変更できません：é_sysdat.ini"

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
for attempt in first second; do
  echo "== $attempt run"
  probe_out window "$main_title"
  click_button "実　行"
  if wait_for box 変更実行の確認; then
    click_button OK
  else
    fail "$attempt run: no confirmation"
    break
  fi
  if ! wait_for box Morvale; then
    fail "$attempt run: no error box for the file name"
    break
  fi
  check_eq "$attempt run: error box: owner" "$main_title" "$(fact owner)"
  check_eq "$attempt run: error box: icon" warning "$(fact icon)"
  check_eq "$attempt run: error box: text" "$error_text" "$(fact text)"
  check_eq "$attempt run: error box: buttons" OK "$(fact button | cut -d' ' -f5-)"
  [ "$attempt" == first ] && shoot run-error Morvale
  if probe_out window "$main_title"; then
    check_eq "$attempt run: main window still shown behind the box" 1 "$(fact visible)"
  else
    fail "$attempt run: the main window is gone while the error box is up"
  fi
  [ -n "$(x_window "$main_title")" ] || fail "$attempt run: no X window of the main window"
  key_to box Morvale Return
  wait_gone box Morvale || fail "$attempt run: Enter left the error box open"
  # The click has returned once the window is enabled again: a success box would have come before.
  expect_fact "$attempt run: window enabled again" window "$main_title" enabled 1
  probe_out box 変更正常終了 && fail "$attempt run: a success box after the failed run"
  program_running || fail "$attempt run: the program ended (exit status $exit_status)"
done
check_eq "é_sysdat.ini unchanged" "$unnamed_before" "$(md5sum <"$unnamed")"

key_to window "$main_title" alt+F4
wait_exit
check_eq "exit status after closing" 0 "$exit_status"
finish
