#!/usr/bin/env bash
# Morvale.exe installed in a folder whose name code page 932 cannot hold (é): the path the system
# files are written by goes through the folder's short path (GetShortPathNameW), which names the
# same folder in characters the code page holds, so the run changes the file there and reports
# success. (wine makes such a short name for every folder, so the error 52 of a folder without one
# is left to the Linux tests and the unit tests' fakes.)
# Usage: folder_name_test.sh MORVALE_EXE PROBE_EXE [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/run_once.sh"
setup "$@"

inst="$tmp/Résidence Vanteo"
mkdir -p "$inst/system"
cp "$exe" "$inst/Morvale.exe"
write_sample "$inst/system/sysdat.ini"
system_windows=$(wine winepath -w "$inst/system" 2>/dev/null | tr -d '\r')

# What the run relies on: the folder has a short path, and the code page holds it.
if wine "$probe" short-path "$system_windows" >"$tmp/short.txt" 2>/dev/null; then
  tr -d '\r' <"$tmp/short.txt" | sed 's/^/  /'
  check_eq "the short path survives code page 932" 1 "$(sed -n 's/^ansi-safe \([01]\).*/\1/p' "$tmp/short.txt")"
else
  fail "GetShortPathNameW failed for $system_windows"
fi

launch
wait_for window "$main_title" || { fail "no main window"; finish; }
if run_once 変更正常終了 Morvale; then
  check_eq "success: text" "変更が正常に終了しました" "$(fact text)"
  close_box 変更正常終了
fi
check_eq "sysdat.ini Unit/ExciseTax" 1.10 "$(ini_value "$inst/system/sysdat.ini" Unit ExciseTax)"
check_eq "sysdat.ini Unit/OldExciseTax" 1.08 "$(ini_value "$inst/system/sysdat.ini" Unit OldExciseTax)"
check_eq "sysdat.ini Company/Name kept" 株式会社ヴァンテオ "$(ini_value "$inst/system/sysdat.ini" Company Name)"
close_program
finish
