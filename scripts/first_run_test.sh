#!/usr/bin/env bash
# What a newcomer's first command meets, with the system's tools replaced by fakes that only record:
# scripts/install-deps as a user without root or sudo (one line naming what it needs, exit 1, nothing
# run), through sudo, as root, and when nothing is missing; scripts/demo without a display (installs
# first, then one line naming the virtual-display command, exit 1).
# Usage: first_run_test.sh (from anywhere; exits non-zero on the first failed check).
set -uo pipefail
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d /tmp/morvale-first-run-XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The fakes: dpkg-query says a package is missing when $work/missing lists it; dpkg's foreign
# architectures, locale -a and id come from files; apt-get, locale-gen and sudo only log their arguments
# to $work/log. Real grep, sed, tee, cat, env and tr, and nothing else (no real sudo), are on the PATH.
bin=$work/bin
mkdir -p "$bin"
for tool in grep sed tee cat env tr; do
  ln -s "$(command -v "$tool")" "$bin/$tool"
done
fake() {  # NAME, the body on stdin
  { echo "#!$BASH"; cat; } >"$bin/$1"
  chmod +x "$bin/$1"
}
fake dpkg-query <<EOF
for a; do n=\$a; done
grep -qx -- "\$n" "$work/missing" && exit 1
echo "install ok installed"
EOF
fake dpkg <<EOF
case \$1 in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) cat "$work/foreign" ;;
  *) echo "dpkg \$*" >>"$work/log" ;;
esac
EOF
fake locale <<EOF
cat "$work/locales"
EOF
fake id <<EOF
case \$1 in -u) cat "$work/uid" ;; -un) echo tester ;; esac
EOF
for logger in apt-get locale-gen; do
  fake "$logger" <<EOF
echo "$logger \$*" >>"$work/log"
EOF
done

# setup UID MISSING-PACKAGES FOREIGN-ARCHITECTURES LOCALES [sudo]
setup() {
  echo "$1" >"$work/uid"
  tr ' ' '\n' <<<"$2" >"$work/missing"
  tr ' ' '\n' <<<"$3" >"$work/foreign"
  tr ' ' '\n' <<<"$4" >"$work/locales"
  : >"$work/log"
  rm -f "$bin/sudo"
  if [ "${5:-}" = sudo ]; then
    fake sudo <<EOF
echo "sudo \$*" >>"$work/log"
EOF
  fi
}

# install_deps: runs scripts/install-deps with the fakes; sets status, out, err, log.
install_deps() {
  PATH=$bin "$BASH" "$here/install-deps" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  log=$(cat "$work/log")
}

expect_in() {  # WHAT TEXT NEEDLE
  grep -qF -- "$3" <<<"$2" || fail "$1 lacks '$3': $2"
}

# --- nothing missing: silent, 0, nothing run, whoever runs it ---------------------------------
setup 1000 "" "i386" "C C.utf8 ja_JP.utf8 POSIX"
install_deps
if [ "$status" -ne 0 ] || [ -n "$out$err$log" ]; then
  fail "nothing missing: status $status, out '$out', err '$err', ran '$log'"
fi
echo "ok: with nothing missing it says and runs nothing and exits 0"

# --- no root, no sudo: one line naming all that is needed, 1, nothing run ---------------------
setup 1000 "wine32:i386 xvfb" "" "C C.utf8 POSIX"
install_deps
[ "$status" -eq 1 ] || fail "without root or sudo: status $status, want 1"
[ -z "$log" ] || fail "without root or sudo it still ran: $log"
[ -z "$out" ] || fail "without root or sudo it printed on stdout: $out"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "without root or sudo: want one line on stderr, got: $err"
for needle in "root or sudo" "user tester" "dpkg --add-architecture i386" "apt-get install wine32:i386 xvfb" \
  "ja_JP.UTF-8"; do
  expect_in "the line without root or sudo" "$err" "$needle"
done
echo "ok: without root or sudo: $err"

setup 1000 "git" "i386" "C C.utf8 ja_JP.utf8"
install_deps
if [ "$status" -ne 1 ] || [ -n "$log" ]; then
  fail "one package missing, no sudo: status $status, ran '$log'"
fi
expect_in "the line for one missing package" "$err" "apt-get install git;"
grep -qF -e "--add-architecture" -e "locale" <<<"$err" && fail "it names steps that are not needed: $err"
echo "ok: it names only the steps that are needed: $err"

# --- with sudo: every step through sudo --------------------------------------------------------
setup 1000 "wine32:i386 xvfb" "" "C C.utf8 POSIX" sudo
install_deps
[ "$status" -eq 0 ] || fail "with sudo: status $status ($err)"
for needle in "sudo dpkg --add-architecture i386" "sudo env DEBIAN_FRONTEND=noninteractive apt-get update" \
  "sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wine32:i386 xvfb" "sudo locale-gen"; do
  expect_in "what it ran with sudo" "$log" "$needle"
done
grep -v '^sudo ' <<<"$log" && fail "with sudo it ran something without it: $log"
echo "ok: with sudo it adds i386, updates, installs and generates the locale through sudo"

# --- as root: the commands themselves, no sudo needed ------------------------------------------
setup 0 "xauth" "i386" "C C.utf8 ja_JP.utf8"
install_deps
[ "$status" -eq 0 ] || fail "as root: status $status ($err)"
[ "$log" = "apt-get update -qq"$'\n'"apt-get install -y -qq xauth" ] || fail "as root it ran: $log"
echo "ok: as root, without sudo, it runs apt-get itself"

# --- the demo without a display: installs first, then one line, 1 ------------------------------
repo=$work/repo
mkdir -p "$repo/scripts"
cp "$here/demo" "$repo/scripts/demo"
printf '#!%s\ntouch "%s/installed"\n' "$BASH" "$work" >"$repo/scripts/install-deps"
chmod +x "$repo/scripts/install-deps"
env -u DISPLAY -u WAYLAND_DISPLAY "$BASH" "$repo/scripts/demo" >"$work/out" 2>"$work/err"
status=$?
err=$(cat "$work/err")
[ "$status" -eq 1 ] || fail "the demo without a display: status $status, want 1"
[ -e "$work/installed" ] || fail "the demo without a display stopped before installing"
[ "$(wc -l <<<"$err")" -eq 1 ] || fail "the demo without a display: want one line on stderr, got: $err"
expect_in "the demo's line without a display" "$err" "xvfb-run -a scripts/demo"
echo "ok: the demo without a display installs first, then: $err"
