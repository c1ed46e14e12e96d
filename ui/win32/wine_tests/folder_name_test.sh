#!/usr/bin/env bash
# Morvale.exe installed in a folder whose name code page 932 cannot hold (é): the run stops with
# error 52, and its detail names the system folder, whose name is the cause, not the system file,
# whose own name is fine; the file keeps its bytes.
# Usage: folder_name_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/run_once.sh"
setup "$@"

inst="$tmp/Résidence Vanteo"
mkdir -p "$inst/system"
cp "$exe" "$inst/Morvale.exe"
write_sample "$inst/system/sysdat.ini"
before=$(md5sum <"$inst/system/sysdat.ini")
system_windows=$(wine winepath -w "$inst/system" 2>/dev/null | tr -d '\r')

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
if run_once Morvale 変更正常終了; then
  check_eq "error box: text" "エラー番号：52
エラー詳細：フォルダー名をシステムの文字コードで表せないため変更できません：$system_windows" "$(fact text)"
  close_box Morvale
fi
check_eq "sysdat.ini unchanged" "$before" "$(md5sum <"$inst/system/sysdat.ini")"
close_program
finish
