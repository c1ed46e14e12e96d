#!/usr/bin/env bash
# Morvale.exe without system files: the start-up error box (stop icon, OK only, no owner), no main
# window at any time, and exit status 1 once the box is closed. Once without a `system` folder, once
# with a `system` folder whose files all fail the name pattern.
# Usage: startup_error_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
setup "$@"

caption=消費税対応ツール起動
for case_name in no-system-folder no-matching-file; do
  echo "== $case_name"
  # shellcheck disable=SC2119  # no system file named: an installation folder alone
  make_installation
  rm -rf "$inst/system"
  if [ "$case_name" == no-matching-file ]; then
    mkdir -p "$inst/system/sysdat3.ini"
    for name in sysdat.txt sysdat123.ini sysdat.ini.bak; do write_sample "$inst/system/$name"; done
  fi
  launch
  if ! wait_for box "$caption"; then
    fail "$case_name: no start-up box"
    continue
  fi
  check_eq "$case_name: owner" "-" "$(fact owner)"
  check_eq "$case_name: icon" stop "$(fact icon)"
  check_eq "$case_name: text" "変更対象のVanteoシステムファイルが見つかりませんでした。
ツールが正しい場所に設置されていること、システムファイルが存在することを確認してください。" "$(fact text)"
  check_eq "$case_name: buttons" OK "$(fact button | awk '{print $5}')"
  probe_out window "$main_title" && fail "$case_name: the main window exists behind the start-up box"
  [ "$case_name" == no-system-folder ] && shoot startup-error "$caption"
  key_to box "$caption" Return
  wait_exit
  check_eq "$case_name: exit status" 1 "$exit_status"
done
finish
