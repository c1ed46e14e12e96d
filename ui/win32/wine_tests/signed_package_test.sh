#!/usr/bin/env bash
# The signed Windows package, with a throwaway CA and code-signing certificate made here by openssl:
# - configure: the windows preset in a folder of its own stops with one line naming the fault for a
#   wrong password, a password file of more than its line, a missing certificate, a file that is
#   no PKCS#12, one without its key and one variable without the other; with both right it says it signs and who the publisher is, and
#   without either that the program is unsigned;
# - build: the signed folder's own post-link command (the build's, read from its build.ninja) signs
#   a copy of the program already built in BUILD_DIR, so no second cross build is needed; its zip
#   (CPack, as a release makes it) holds a program that `osslsigncode verify -CAfile` accepts,
#   SHA-256 with the product name, and passes the package check (package_test.sh); one changed
#   byte of it fails the verification; with the password changed after the configure, the post-link
#   command stops with one line and leaves no unsigned program behind;
# - the password is in no output and on no command line;
# - the signed program from the zip passes the GUI tests of the shipped program under wine
#   (GUI_TESTS, comma-separated: change_run for change_run_test.sh, ...), their screenshots in
#   ARTIFACTS_DIR/signed/.
# Usage: signed_package_test.sh BUILD_DIR MORVALE_EXE PROBE_EXE OBJDUMP IMPORT_ALLOW_LIST GUI_TESTS
#        [ARTIFACTS_DIR]
source "$(dirname "$0")/lib.sh"
build=$1
exe=$2
probe=$3
objdump=$4
allow_list=$5
gui_tests=$6
artifacts=${MORVALE_ARTIFACTS:-${7:-$build/artifacts}}
# The tools' reports are read by their English words (the wine runs set a Japanese locale).
export LC_ALL=C
require_tools openssl osslsigncode cmake cpack ninja
[ -f "$exe" ] || skip "no $exe: build the windows preset first"
make_tmp signed
start_watchdog

# --- the throwaway CA, the publisher's certificate signed by it, and its PKCS#12 with a password
cert=$tmp/cert
mkdir "$cert"
password='throwaway pass phrase 7'
printf '%s\n' "$password" >"$cert/password.txt"
printf 'a wrong one\n' >"$cert/wrong.txt"
printf '%s\nand more\n' "$password" >"$cert/two-lines.txt"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$cert/ext.cnf"
{
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$cert/ca.key" -out "$cert/ca.pem" -days 2 \
    -subj "/CN=Morvale Test CA" -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign &&
    openssl req -newkey rsa:2048 -nodes -keyout "$cert/publisher.key" -out "$cert/publisher.csr" \
      -subj "/CN=Morvale Test Publisher" &&
    openssl x509 -req -in "$cert/publisher.csr" -CA "$cert/ca.pem" -CAkey "$cert/ca.key" -CAcreateserial \
      -out "$cert/publisher.pem" -days 2 -extfile "$cert/ext.cnf" &&
    openssl pkcs12 -export -inkey "$cert/publisher.key" -in "$cert/publisher.pem" -certfile "$cert/ca.pem" \
      -out "$cert/publisher.p12" -passout "file:$cert/password.txt" &&
    openssl pkcs12 -export -nokeys -in "$cert/publisher.pem" -out "$cert/no-key.p12" \
      -passout "file:$cert/password.txt"
} >"$tmp/openssl.log" 2>&1 || {
  cat "$tmp/openssl.log"
  fail_now "openssl made no test certificate"
}

# configure DIR ARGS...: the windows preset into DIR, tests and benchmarks left out; its output in
# DIR.log.
configure() {
  local dir=$1
  shift
  (cd "$source_dir" && cmake --preset windows -B "$dir" -DMORVALE_BUILD_TESTS=OFF "$@") >"$dir.log" 2>&1
}

# no_password WHERE FILE...: the password is in none of the files.
no_password() {
  local where=$1
  shift
  if grep -qF "$password" "$@"; then fail "$where shows the password"; else echo "ok: $where does not show the password"; fi
}

# --- configure: each fault stops it with its own line
p12=$cert/publisher.p12
pass=$cert/password.txt
# name | certificate | password file | the line that must stop the configure
while IFS='|' read -r name certificate password_file line; do
  dir=$tmp/configure-$name
  args=()
  [ -n "$certificate" ] && args+=("-DMORVALE_SIGN_PKCS12=$certificate")
  [ -n "$password_file" ] && args+=("-DMORVALE_SIGN_PASSWORD_FILE=$password_file")
  if configure "$dir" "${args[@]}"; then
    fail "configure with $name: succeeded"
  elif ! grep -qxF "   $line" "$dir.log"; then
    sed 's/^/configure: /' "$dir.log" | tail -8
    fail "configure with $name: does not say [$line]"
  else
    echo "ok: configure with $name stops: $line"
  fi
  [ -f "$dir/build.ninja" ] && fail "configure with $name: wrote build files all the same"
  no_password "configure with $name" "$dir.log"
done <<EOF
a wrong password|$p12|$cert/wrong.txt|Signing: the password in $cert/wrong.txt does not open $p12
a missing certificate|$cert/missing.p12|$pass|Signing: cannot read $cert/missing.p12
a missing password file|$p12|$cert/missing.txt|Signing: cannot read $cert/missing.txt
a password file of two lines|$p12|$cert/two-lines.txt|Signing: $cert/two-lines.txt must hold the password alone, on one line
a certificate that is no PKCS#12|$cert/ca.pem|$pass|Signing: $cert/ca.pem is not a PKCS#12 certificate openssl can read
a certificate without its key|$cert/no-key.p12|$pass|Signing: $cert/no-key.p12 holds no private key
the certificate alone|$p12||Signing needs both MORVALE_SIGN_PKCS12 and MORVALE_SIGN_PASSWORD_FILE
the password file alone||$pass|Signing needs both MORVALE_SIGN_PKCS12 and MORVALE_SIGN_PASSWORD_FILE
EOF

# --- configure without either: it goes on and says in one line that the program is unsigned
configure "$tmp/configure-unsigned" || fail "configure without the signing variables failed"
grep -qxF -- "-- Morvale.exe is unsigned (set MORVALE_SIGN_PKCS12 and MORVALE_SIGN_PASSWORD_FILE to sign it)" \
  "$tmp/configure-unsigned.log" || fail "configure without the signing variables does not say the program is unsigned"

# --- configure and sign with the right ones; the zip packed from the signed folder
signed=$tmp/signed-build
# Packing installs what is in the folder, without building all of it first.
configure "$signed" -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "-DMORVALE_SIGN_PKCS12=$p12" \
  "-DMORVALE_SIGN_PASSWORD_FILE=$pass" || {
  tail -8 "$signed.log"
  fail_now "configure with the test certificate failed"
}
grep -qxF -- "-- Morvale.exe is signed after each link, publisher CN=Morvale Test Publisher" "$signed.log" ||
  fail "configure with the test certificate does not say it signs and who the publisher is"
no_password "configure with the test certificate" "$signed.log"

# What ninja runs after linking Morvale.exe in the signed folder.
sign_command=$(ninja -C "$signed" -t commands ui/win32/Morvale.exe | tail -1 |
  grep -o '&& cd [^&]*&& [^&]*sign_program\.cmake') || fail_now "the signed build runs no signing after the link"
sign_command=${sign_command#&& }
case $sign_command in *"$password"*) fail "the signing command line holds the password" ;; esac
sign_after_link() {  # sign_after_link LOG: the post-link command on a fresh copy of the built program
  cp "$exe" "$signed/ui/win32/Morvale.exe" && sh -c "$sign_command" >"$1" 2>&1
}
cmake --build "$signed" --target morvale_readme >"$tmp/readme.log" 2>&1 || fail_now "no README.txt in the signed folder"
sign_after_link "$tmp/sign.log" || {
  cat "$tmp/sign.log"
  fail_now "the post-link command did not sign the program"
}
no_password "the signing" "$tmp/sign.log"
cpack --config "$signed/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log"
  fail_now "cpack made no zip of the signed build"
}
no_password "cpack" "$tmp/cpack.log"
zips=("$tmp"/package/*.zip)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then fail_now "not one zip: ${zips[*]}"; fi
mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "${zips[0]}") || fail_now "the signed zip does not unpack"
zipped=$tmp/unpacked/$(basename "${zips[0]}" .zip)/Morvale.exe
[ -f "$zipped" ] || fail_now "the signed zip holds no Morvale.exe"

# --- the zip's program verifies against the test CA, SHA-256, with the product name
osslsigncode verify -CAfile "$cert/ca.pem" -in "$zipped" >"$tmp/verify.log" 2>&1
verified=$?
if [ $verified -ne 0 ] || ! grep -q '^Signature verification: ok' "$tmp/verify.log"; then
  sed 's/^/verify: /' "$tmp/verify.log"
  fail "the zip's Morvale.exe does not verify against the test CA"
else
  echo "ok: the zip's Morvale.exe verifies against the test CA"
fi
check_eq "signature's digest" "SHA256" "$(sed -n 's/^Message digest algorithm *: *//p' "$tmp/verify.log" | head -1)"
check_eq "signature's program name" "Morvale" "$(sed -n 's/^\s*Text description: //p' "$tmp/verify.log")"
check_eq "signer" "/CN=Morvale Test Publisher" "$(sed -n 's/^\s*Subject: //p' "$tmp/verify.log" | head -1)"
# The rest of the package as package_test.sh checks it for every build: contents, README, stripped,
# the 32-bit program for Windows 7 with the system's DLLs only.
bash "$(dirname "$0")/package_test.sh" "$signed" "$objdump" "$allow_list" >"$tmp/package_check.log" 2>&1 ||
  {
    sed 's/^/package check: /' "$tmp/package_check.log"
    fail "the signed zip fails the package check"
  }

# --- one byte changed: the verification fails
tampered=$tmp/tampered.exe
cp "$zipped" "$tampered"
# A byte of the code (.text starts at the file offset objdump names), inverted.
text_offset=$(("0x$("$objdump" -h "$tampered" | awk '$2 == ".text" { print $6 }')" + 64))
byte=$(od -An -tu1 -j "$text_offset" -N1 "$tampered" | tr -d ' ')
printf '%b' "\\0$(printf '%03o' $((255 - byte)))" | dd of="$tampered" bs=1 seek="$text_offset" conv=notrunc status=none
cmp -s "$zipped" "$tampered" && fail_now "the byte at $text_offset was not changed"
if osslsigncode verify -CAfile "$cert/ca.pem" -in "$tampered" >"$tmp/tampered.log" 2>&1; then
  fail "Morvale.exe with the byte at $text_offset changed still verifies"
else
  echo "ok: with the byte at $text_offset changed the verification fails: $(grep -m1 -i 'mismatch\|failed' "$tmp/tampered.log")"
fi

# --- the password changed after the configure: the link stops with one line, no unsigned program
cp "$cert/wrong.txt" "$pass"
if sign_after_link "$tmp/sign-wrong.log"; then
  fail "the post-link command signed with a wrong password"
else
  check_eq "signing with a wrong password stops with" \
    "   Morvale.exe could not be signed: osslsigncode: Failed to parse PKCS#12 file: $p12 (Wrong password?)" \
    "$(grep -A1 '^CMake Error' "$tmp/sign-wrong.log" | tail -1)"
fi
[ -e "$signed/ui/win32/Morvale.exe" ] && fail "a failed signing left the unsigned Morvale.exe in the build"

# --- the signed program under wine: each GUI test of the shipped program, end to end
for gui_test in ${gui_tests//,/ }; do
  MORVALE_TEST_SECONDS=$(($(time_left) - 5)) MORVALE_ARTIFACTS=$artifacts/signed/$gui_test \
    bash "$(dirname "$0")/${gui_test}_test.sh" "$zipped" "$probe" >"$tmp/$gui_test.log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    echo "ok: the signed Morvale.exe passes $gui_test under wine ($(grep -c '^ok:' "$tmp/$gui_test.log") checks)"
  elif [ $status -eq 77 ]; then
    tail -1 "$tmp/$gui_test.log"
    skip "$gui_test under wine was skipped"
  else
    sed "s/^/$gui_test: /" "$tmp/$gui_test.log"
    fail "the signed Morvale.exe fails $gui_test under wine"
  fi
done
finish
