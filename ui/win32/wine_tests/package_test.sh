#!/usr/bin/env bash
# The Windows package: CPack's zip, made into a temp folder, holds exactly Morvale.exe and
# README.txt in one folder, and its name says no width. The README is UTF-8 with a byte order mark
# and CR LF line ends, so every Notepad shows it, and says which Windows the program runs on; the
# executable is stripped, the 32-bit program that runs on 32-bit and 64-bit Windows 7 and later
# (pe_header_test.sh: its header and its imports against the allow-list), and needs no DLL beyond
# the system's own (the C++ run time is linked in).
# Usage: package_test.sh BUILD_DIR OBJDUMP IMPORT_ALLOW_LIST
source "$(dirname "$0")/lib.sh"
# objdump's report is read by its English words (the wine runs set a Japanese locale).
export LC_ALL=C
build=$1
objdump=$2
allow_list=$3
command -v cpack >/dev/null || skip "cpack is not installed"
command -v "$objdump" >/dev/null || skip "$objdump is not installed"
make_tmp package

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
case $(basename "${zips[0]}") in
  *win64* | *win32* | *x64* | *x86* | *amd64* | *i686*) fail "the zip's name names a width: $(basename "${zips[0]}")" ;;
esac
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
# What the README must tell the user, in its own words (UTF-8 as written).
readme_says() {  # readme_says WHAT TEXT
  grep -qF "$2" "$readme" || fail "README.txt does not say $1 ([$2])"
}
readme_says "that it runs on 32-bit and 64-bit Windows 7 and later" "32ビット版・64ビット版の Windows 7 以降"
# The procedure, in its order: unpacking (the zip unblocked, SmartScreen's box for an unsigned copy),
# copying (Windows asks for permission under Program Files), starting it (one instruction that holds
# on every PC), then each error box and what to do.
steps=(
  "to unblock the downloaded zip|「許可する」"
  "SmartScreen's box for an unsigned copy|「WindowsによってPCが保護されました」と"
  "what to do there|「詳細情報」を押し、発行元を確かめてから「実行」を押してください。"
  "that a signed copy names its publisher|発行元は、署名付きの Morvale.exe では署名した会社の名前"
  "to copy it into the installation folder|Morvale.exe を、Vanteo賃貸版をインストールしたフォルダ"
  "that Windows asks for permission under Program Files|管理者の許可を求めます。「続行」を押してください。"
  "to close the business application first|Vanteo賃貸版を終了し"
  "to copy the system folder first|「system」フォルダをコピー"
  "to start it once as administrator where several users use Vanteo|複数の Windows ユーザーが Vanteo賃貸版を使っているときは"
  "how: 管理者として実行, once|「管理者として実行」を選び、一度だけ起動してください。"
  "to double-click it otherwise|それ以外のときは、Morvale.exe をダブルクリックして起動してください。"
  "that files changed before an error stay changed|変更済みのまま残り"
  "that running again is safe|何度実行しても問題ありません。"
  "error 75: close Vanteo and run again|エラー番号：75"
  "error 61: free space on the drive|エラー番号：61"
  "error 52: which name the code page cannot hold|エラー番号：52"
)
previous=0
for step in "${steps[@]}"; do
  line=$(grep -nF -m1 "${step#*|}" "$readme" | cut -d: -f1)
  if [ -z "$line" ]; then
    fail "README.txt does not say ${step%%|*} ([${step#*|}])"
  elif [ "$line" -lt "$previous" ]; then
    fail "README.txt says ${step%%|*} on line $line, above the step before it (line $previous)"
  else
    previous=$line
  fi
done
# What contradicted the one instruction for starting it, and a requirement the program no longer has.
grep -q '管理者として実行」はしない' "$readme" && fail "README.txt still says not to run it as administrator"
grep -q '64ビット版の Windows が必要' "$readme" && fail "README.txt still says a 64-bit Windows is needed"
# One Notepad screen, every character one that code page 932 holds (the fonts of every Japanese
# Windows show it).
lines=$(wc -l <"$readme")
[ "$lines" -le 60 ] || fail "README.txt has $lines lines, more than one Notepad screen (60)"
tail -c +4 "$readme" | iconv -f UTF-8 -t CP932 >/dev/null 2>&1 || fail "README.txt has a character code page 932 cannot hold"
echo "README.txt: $lines lines"

exe=$tmp/unpacked/$top/Morvale.exe
"$objdump" -h "$exe" | grep -q '\.debug_' && fail "Morvale.exe in the zip is not stripped"
"$objdump" -p "$exe" >"$tmp/headers.txt"
grep -q 'Subsystem.*Windows GUI' "$tmp/headers.txt" || fail "Morvale.exe is not a Windows GUI program"
bash "$(dirname "$0")/pe_header_test.sh" "$objdump" "$exe" pei-i386 "$allow_list" | sed 's/^/zip'"'"'s Morvale.exe: /' ||
  fail "the zip's Morvale.exe is not the 32-bit program for Windows 7 and later"
dlls=$(sed -n 's/^\s*DLL Name: //p' "$tmp/headers.txt" | tr '[:lower:]' '[:upper:]' | sort -u | paste -sd' ')
echo "imports: $dlls"
for dll in $dlls; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | MSVCRT.DLL | ADVAPI32.DLL | SHELL32.DLL | USERENV.DLL) ;;
    *) fail "Morvale.exe needs $dll" ;;
  esac
done

finish
