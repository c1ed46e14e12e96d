#!/usr/bin/env bash
# Morvale.exe's PE header and import table, read with the cross toolchain's objdump: the program is
# of the expected width (pei-i386 for the shipped one), a Windows GUI program that asks for no newer
# Windows than 7 (operating-system and subsystem version at most 6.1), and imports nothing but the
# functions of the allow-list, all of which Windows 7 SP1 has. The per-monitor DPI functions of
# Windows 10 are never imported (Windows 7's loader would refuse the program) but looked up at run
# time: their names are in the program as text.
# Usage: pe_header_test.sh OBJDUMP EXE FORMAT ALLOW_LIST   (FORMAT: pei-i386 or pei-x86-64)
source "$(dirname "$0")/lib.sh"
# objdump's report is read by its English words (the wine runs set a Japanese locale).
export LC_ALL=C
objdump=$1
exe=$2
format=$3
allow_list=$4
command -v "$objdump" >/dev/null || skip "$objdump is not installed"
[ -f "$exe" ] || fail_now "no $exe"
[ -f "$allow_list" ] || fail_now "no allow-list $allow_list"
make_tmp pe

"$objdump" -p "$exe" >"$tmp/headers.txt" || { echo "FAIL: $objdump cannot read $exe" >&2; exit 1; }
check_eq "file format" "$format" "$(sed -n 's/.*file format \(\S*\).*/\1/p' "$tmp/headers.txt" | head -n1)"
check_eq "subsystem" "00000002 (Windows GUI)" \
  "$(sed -n 's/^Subsystem\s*\(\S*\)\s*\(.*\)$/\1 \2/p' "$tmp/headers.txt")"

# header_version FIELD: "MAJOR.MINOR" of MajorFIELD/MinorFIELD (OSystemVersion, SubsystemVersion).
header_version() {
  local major minor
  major=$(sed -n "s/^Major$1\s*\([0-9]*\)$/\1/p" "$tmp/headers.txt")
  minor=$(sed -n "s/^Minor$1\s*\([0-9]*\)$/\1/p" "$tmp/headers.txt")
  echo "$major.$minor"
}
# at_most_6_1 WHAT VERSION: fails unless VERSION is a version no newer than Windows 7's (6.1).
at_most_6_1() {
  local major=${2%.*} minor=${2#*.}
  if [[ ! $major =~ ^[0-9]+$ || ! $minor =~ ^[0-9]+$ ]]; then
    fail "$1: no version in the header ([$2])"
  elif ((major < 6 || (major == 6 && minor <= 1))); then
    echo "ok: $1 $2 (Windows 7 is 6.1)"
  else
    fail "$1 is $2: Windows 7 (6.1) refuses to start the program"
  fi
}
at_most_6_1 "operating-system version" "$(header_version OSystemVersion)"
at_most_6_1 "subsystem version" "$(header_version SubsystemVersion)"

# The imports as "DLL FUNCTION", from the import tables of objdump's report.
sed -n '/^The Import Tables/,/^The /p' "$tmp/headers.txt" |
  awk '/DLL Name:/ { dll = toupper($3); next }
       dll != "" && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ { print dll " " $3 }' |
  sort -u >"$tmp/imports.txt"
grep -v '^#' "$allow_list" | sed '/^\s*$/d' | sort -u >"$tmp/allowed.txt"
import_count=$(wc -l <"$tmp/imports.txt")
unlisted=$(comm -23 "$tmp/imports.txt" "$tmp/allowed.txt")
if [ "$import_count" -lt 20 ]; then
  fail "only $import_count imports read: objdump's report was not understood"
elif [ -n "$unlisted" ]; then
  fail "imports that are not on the allow-list (not known to be in Windows 7 SP1):
$unlisted"
else
  echo "ok: all $import_count imports are on the allow-list ($(awk '{print $1}' "$tmp/imports.txt" | sort -u | paste -sd' '))"
fi

for function in GetDpiForWindow AdjustWindowRectExForDpi GetSystemMetricsForDpi; do
  if grep -q " $function\$" "$tmp/imports.txt"; then
    fail "$function is imported: Windows before 10 lacks it; look it up at run time"
  elif ! grep -aq "$function" "$exe"; then
    fail "$function is not looked up at run time any more (its name is not in the program)"
  else
    echo "ok: $function looked up at run time"
  fi
done

finish
