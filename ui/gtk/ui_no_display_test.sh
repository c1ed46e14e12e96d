#!/usr/bin/env bash
# Without a display the program says so in one line on stderr and ends with status 1 (no crash,
# no GTK abort), whether DISPLAY is unset or names a server that is not there.
# Usage: ui_no_display_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
# shellcheck source-path=SCRIPTDIR source=../../testing/script_test_lib.sh
. "$(dirname "$(realpath "$0")")/../../testing/script_test_lib.sh"
make_tmp nodisplay
work=$tmp
mkdir -p "$work/system"
printf '[Unit]\r\nExciseTax=1.08\r\n' >"$work/system/sysdat.ini"
cp "$program" "$work/morvale"

# case name | DISPLAY value ("-" leaves it unset)
while IFS='|' read -r name display; do
  if [ "$display" = - ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$work/morvale" >"$work/out" 2>"$work/err"
  else
    env -u WAYLAND_DISPLAY DISPLAY="$display" timeout 60 "$work/morvale" >"$work/out" 2>"$work/err"
  fi
  status=$?
  lines=$(wc -l <"$work/err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -qi display "$work/err" || [ -s "$work/out" ]; then
    fail "[$name]: status $status, stderr ($lines lines): $(cat "$work/err")"
  else
    echo "ok [$name]: $(cat "$work/err")"
  fi
done <<'CASES'
DISPLAY unset|-
no server on the display|unix:/nonexistent/morvale-no-such-socket:0
CASES
finish
