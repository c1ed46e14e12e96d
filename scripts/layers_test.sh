#!/usr/bin/env bash
# The layers gate (scripts/check layers) against the table of layers in ARCHITECTURE.md: on a scratch
# copy of the tree's C++ files, the scripts and the documents, the tree as it is passes, and each
# wrong-way include below, put into the copy alone in a file of its own, is refused with that file
# named. Every case is tried and each one let through is named.
# Usage: layers_test.sh (from anywhere; exits 1 if any check failed).
set -uo pipefail
root=$(realpath "$(dirname "$0")/..")
work=$(mktemp -d /tmp/morvale-layers-XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

if ! (cd "$root" && find . \( -path ./build -o -path ./.git \) -prune -o -type f \
  \( -name '*.cpp' -o -name '*.h' \) -print | tar -cf - -T -) | tar -xf - -C "$work" ||
  ! cp -R "$root/scripts" "$work/" || ! cp "$root"/*.md "$work/"; then
  echo "FAIL: cannot copy the tree, its scripts and documents to $work" >&2
  exit 1
fi

output=$work/gate.out
if ! "$work/scripts/check" layers >"$output" 2>&1; then
  fail "the tree as it is does not pass the layers gate:"
  cat "$output" >&2
fi

# One case a line: FILE|ITS TEXT (printf %b: \n between lines)|what it shows. Each FILE is new in the
# copy, so the gate can refuse nothing else in it.
while IFS='|' read -r file text what; do
  [ -n "$file" ] || continue
  mkdir -p "$work/$(dirname "$file")"
  printf '%b\n' "$text" >"$work/$file"
  if "$work/scripts/check" layers >"$output" 2>&1; then
    fail "$what ($file: $text) passes the layers gate"
  elif ! grep -q "^$file:" "$output"; then
    fail "$what ($file: $text): the gate failed without naming $file:"
    cat "$output" >&2
  fi
  rm -f "$work/$file"
done <<'EOF'
app/layers_probe.cpp|#include "ini/read.h"|the program includes the engine's pure layer
app/layers_probe.cpp|#include "cp932/codec.h"|the program includes the codec
app/layers_probe.cpp|#include <ini/read.h>|the program includes the engine in angle brackets
app/layers_probe.cpp|#include "testing/fake_window.h"|product code includes testing/
app/layers_probe.cpp|#include "platform/posix/ini_file.h"|the program includes a back end
app/layers_probe.cpp|#include "ui/gtk/gtk_form_window.h"|the program includes a front end
app/layers_probe.cpp|#include <gtk/gtk.h>|the program includes a toolkit header
app/layers_probe.cpp|#if defined(_WIN32)\n#endif|the program tests a platform macro
app/layers_probe.cpp|#include "../profile/private_profile.h"|an include climbs out of its folder
app/layers_probe.cpp|#include "app/../ini/read.h"|an include climbs out of the folder it names
app/layers_probe_test.cpp|#include "ui/gtk/gtk_form_window.h"|a test of the program includes a front end
profile/layers_probe.cpp|#include "app/main_form.h"|the INI accessor includes the program
pathutil/layers_probe.cpp|#include "profile/private_profile.h"|the path helpers include the INI accessor
ui/gtk/layers_probe.cpp|#include "ini/read.h"|a front end includes the engine
ui/win32/layers_probe.cpp|#include "ui/gtk/gtk_form_window.h"|one front end includes the other
platform/layers_probe.h|#include "ini/read.h"|the interface layer includes the engine
platform/layers_probe.h|#include "app/main_form.h"|the interface layer includes the program
platform/layers_probe.h|#include <windows.h>|the interface layer includes an OS header
platform/layers_probe.h|#ifdef _WIN32\n#endif|the interface layer tests a platform macro
platform/layers_probe.h|#include "platform/posix/posix_error.h"|the interface layer includes a back end
platform/posix/layers_probe.cpp|#include "platform/win32/win32_error.h"|the Linux back end includes the Windows one
platform/win32/layers_probe.cpp|#include "platform/posix/posix_error.h"|the Windows back end includes the Linux one
platform/posix/layers_probe.cpp|#include "testing/temp_dir.h"|a back end's product code includes testing/
runtime/layers_probe.h|#include "platform/file_system.h"|the run time includes the interface layer
runtime/layers_probe.h|#include <unistd.h>|the run time includes an OS header
cp932/layers_probe.cpp|#include "ini/read.h"|the codec includes the engine
cp932/layers_probe.cpp|#include "cp932/iconv_scan.h"|the codec includes the iconv scan
cp932/layers_probe.cpp|#include <iconv.h>|the codec includes an OS header
ini/layers_probe.cpp|#include "platform/code_page.h"|the engine's pure layer includes the interface layer
ini/layers_probe.cpp|#include <unistd.h>|the engine's pure layer includes an OS header
ini/layers_probe.cpp|#include "./read.h"|an include is relative to its folder
unicode/layers_probe.cpp|#include "cp932/codec.h"|the Unicode data includes the codec
testing/layers_probe.h|#include "app/main_form.h"|the test helpers include the program
drills/layers_probe.cpp|#include "ui/gtk/gtk_form_window.h"|a drill includes a front end
bench/layers_probe.cpp|#include "ui/win32/win32_form_window.h"|a benchmark includes a front end
tools/layers_probe.cpp|#include "ui/gtk/gtk_form_window.h"|a tool includes a front end
newfolder/layers_probe.cpp|#include "app/main_form.h"|a folder the table does not place
EOF

# The gate reads its rows from the document: without the table it passes nothing.
# shellcheck disable=SC2016  # the backticks are Markdown's fence, not a command
sed -i '/^```layers$/,/^```$/d' "$work/ARCHITECTURE.md"
if "$work/scripts/check" layers >"$output" 2>&1; then
  fail "the layers gate passes without the table of layers in ARCHITECTURE.md"
fi

if [ "$failures" -gt 0 ]; then
  echo "layers_test: $failures check(s) failed" >&2
  exit 1
fi
echo "layers_test: passed"
