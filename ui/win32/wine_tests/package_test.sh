#!/usr/bin/env bash
# The Windows package: CPack's zip, made into a temp folder, holds exactly Morvale.exe and
# README.txt in one folder. The README is UTF-8 with a byte order mark and CR LF line ends, so every
# Notepad shows it; the executable is stripped, a Windows GUI program, and needs no DLL beyond the
# system's own (the C++ run time is linked in).
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$1
objdump=x86_64-w64-mingw32-objdump
command -v cpack >/dev/null || { echo "SKIP: cpack is not installed"; exit 77; }
command -v "$objdump" >/dev/null || { echo "SKIP: $objdump is not installed"; exit 77; }
tmp=$(mktemp -d /tmp/morvale-package-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log"
  exit 1
}
zips=("$tmp"/out/*.zip)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then
  echo "FAIL: not one zip: ${zips[*]}" >&2
  exit 1
fi
echo "zip: $(basename "${zips[0]}"), $(stat -c %s "${zips[0]}") bytes"
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "${zips[0]}") || fail "the zip does not unpack"

listing=$(cd "$tmp/unpacked" && find . -type f | sort)
top=$(basename "${zips[0]}" .zip)
expected="./$top/Morvale.exe
./$top/README.txt"
[ "$listing" == "$expected" ] || fail "contents: expected [$expected], got [$listing]"

readme=$tmp/unpacked/$top/README.txt
[ "$(head -c3 "$readme" | od -An -tx1 | tr -d ' ')" == efbbbf ] || fail "README.txt has no UTF-8 byte order mark"
lf=$(tr -cd '\n' <"$readme" | wc -c)
crlf=$(grep -c $'\r$' "$readme")
if [ "$lf" -eq 0 ] || [ "$lf" -ne "$crlf" ]; then fail "README.txt: $lf line ends, $crlf of them CR LF"; fi
iconv -f UTF-8 -t UTF-16LE "$readme" >/dev/null 2>&1 || fail "README.txt is not valid UTF-8"
grep -q 'Morvale.exe' "$readme" || fail "README.txt does not name Morvale.exe"

exe=$tmp/unpacked/$top/Morvale.exe
"$objdump" -h "$exe" | grep -q '\.debug_' && fail "Morvale.exe in the zip is not stripped"
"$objdump" -p "$exe" >"$tmp/headers.txt"
grep -q 'Subsystem.*Windows GUI' "$tmp/headers.txt" || fail "Morvale.exe is not a Windows GUI program"
dlls=$(sed -n 's/^\s*DLL Name: //p' "$tmp/headers.txt" | tr '[:lower:]' '[:upper:]' | sort -u | paste -sd' ')
echo "imports: $dlls"
for dll in $dlls; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | SHELL32.DLL) ;;
    *) fail "Morvale.exe needs $dll" ;;
  esac
done

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "all checks passed"
