# Shared by the GUI tests of Morvale.exe under wine: an X display of the test's own, the wine
# prefix (the test run's, or one of the test's own), a temporary installation folder, the program
# started and ended, its windows found, read (probe.exe), driven (xdotool) and photographed.
# Every test sources this, sets `exe` and `probe` from its arguments, and ends with `finish`.
# The checks of the built program's files (pe_header_test.sh, package_test.sh) use only its
# reporting (skip, fail, check_eq, finish) and make_tmp.
# shellcheck shell=bash
set -uo pipefail

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$lib_dir/../../.." && pwd)
# shellcheck source=scripts/xvfb.sh
. "$source_dir/scripts/xvfb.sh"
# shellcheck disable=SC2034  # used by the tests that source this
main_title=消費税率１０％コンバートツール
failures=0
cleanups=()
# No wait here is a fixed time, which a loaded machine can exceed: each ends when what it waits for
# is there, fails at once when the program it waits on has ended, and otherwise runs for a bound of
# its own by the wall clock (MORVALE_WAIT_SECONDS), generous since two loaded cores take seconds
# where a quiet machine takes a tenth, and never past the test's own deadline. Past either the test
# fails by itself, naming what it waited for, well before CTest's time-out (300 s) would kill it
# and its clean-up with it.
wait_seconds=${MORVALE_WAIT_SECONDS:-60}
test_deadline=$((SECONDS + ${MORVALE_TEST_SECONDS:-270}))

skip() {
  echo "SKIP: $*"
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A test that cannot be set up although its tools are there has failed, not been skipped.
setup_failed() {
  echo "FAIL: $*" >&2
  exit 1
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    fail "$1: expected [$2], got [$3]"
  fi
}

on_exit() {
  local i
  for ((i = ${#cleanups[@]} - 1; i >= 0; i--)); do eval "${cleanups[i]}" >/dev/null 2>&1; done
}
trap on_exit EXIT
trap 'exit 143' TERM INT  # a timeout's signal still runs the clean-up

# Checks the tools, makes the test's temp folder and display, and the prefix. $1, $2: Morvale.exe
# and probe.exe; $3: where screenshots go unless MORVALE_ARTIFACTS says (default: beside the exe).
setup() {
  exe=$1
  probe=$2
  local tool
  for tool in wine wineserver Xvfb xdotool xwininfo import timeout; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  [ -f "$exe" ] || skip "no $exe: build the windows preset first"
  make_tmp wine-gui
  artifacts=${MORVALE_ARTIFACTS:-${3:-$(cd "$(dirname "$exe")" && pwd)/artifacts}}
  mkdir -p "$artifacts"
  start_display
  use_prefix
}

# make_tmp NAME: the test's temp folder, $tmp, removed when the test ends. Under wine_tests/run,
# TMPDIR is the run's folder, which the run removes whatever became of us.
make_tmp() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/morvale-$1-XXXXXX") || setup_failed "no temp folder"
  cleanups+=("rm -rf '$tmp'")
}

start_display() {
  local started=0
  start_xvfb "$tmp" 1280x1024 "$wait_seconds" || started=1
  cleanups+=("kill $XVFB_PID")
  [ "$started" -eq 0 ] || setup_failed "Xvfb did not start"
}

# The test run's prefix when WINEPREFIX names one; otherwise one of the test's own, ended with it.
use_prefix() {
  # shellcheck source=scripts/wine-env
  . "$source_dir/scripts/wine-env"
  if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    # wineserver leaves its socket folder under TMPDIR: keep it in ours. (With the test run's prefix,
    # TMPDIR is the run's, where that prefix's wineserver looks.)
    export TMPDIR=$tmp/wine-tmp
    mkdir -p "$TMPDIR"
    export WINEPREFIX=$tmp/prefix
    "$source_dir/scripts/wine-prefix" "$WINEPREFIX" >/dev/null || setup_failed "no wine prefix could be made"
    cleanups+=("WINEPREFIX='$WINEPREFIX' wineserver -k; WINEPREFIX='$WINEPREFIX' wineserver -w")
  fi
  wineserver -p </dev/null >/dev/null 2>&1 || true
}

# make_installation [SYSTEM_FILE...]: a folder holding Morvale.exe, with a `system` folder holding
# the named files (each a copy of the sample below) when any are named. Sets $inst.
make_installation() {
  inst="$tmp/賃貸 Vanteo"
  mkdir -p "$inst"
  cp "$exe" "$inst/Morvale.exe"
  local name
  for name in "$@"; do
    mkdir -p "$inst/system"
    write_sample "$inst/system/$name"
  done
}

# A system file in Shift_JIS with CR LF, with the old rate and entries the run must leave alone.
write_sample() {
  printf '[Company]\r\nName=株式会社ヴァンテオ\r\n\r\n[Unit]\r\nExciseTax=1.08\r\nOldExciseTax=1.05\r\nRound=1\r\n\r\n[Other]\r\nExciseTax=0.5\r\n' |
    iconv -f UTF-8 -t CP932 >"$1"
}

# ini_value FILE SECTION KEY: the key's value as a reader of the file finds it (names without
# regard to case, spaces around the value trimmed), in UTF-8; "<missing>" when it is not there.
ini_value() {
  iconv -f CP932 -t UTF-8 "$1" | tr -d '\r' | awk -v section="$2" -v key="$3" '
    BEGIN { section = tolower(section); key = tolower(key); found = "<missing>" }
    /^[ \t]*\[/ { name = $0; sub(/^[ \t]*\[/, "", name); sub(/\].*$/, "", name); inside = (tolower(name) == section); next }
    inside && index($0, "=") > 0 {
      k = substr($0, 1, index($0, "=") - 1); v = substr($0, index($0, "=") + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (tolower(k) == key && found == "<missing>") found = v
    }
    END { print found }'
}

# Starts Morvale.exe from the installation folder; its exit status is kept for wait_exit.
launch() {
  (cd "$inst" && exec wine Morvale.exe) >"$tmp/program.log" 2>&1 </dev/null &
  program_pid=$!
  exit_status=
  cleanups+=("kill $program_pid")
}

# program_running: true while the program last launched runs. Once it has ended, its exit status
# is in $exit_status.
program_running() {
  [ -n "${program_pid:-}" ] || return 1
  kill -0 "$program_pid" 2>/dev/null && return 0
  wait "$program_pid"
  exit_status=$?
  program_pid=
  return 1
}

program_ended() { ! program_running; }

# wait_until WHAT COMMAND...: runs COMMAND until it succeeds. False, saying so, when the program
# ended first (unless COMMAND waits for just that); after wait_seconds, or at the test's deadline,
# the test fails, naming WHAT, and ends.
wait_until() {
  local what=$1 started=$SECONDS
  shift
  until "$@"; do
    if [ "$1" != program_ended ] && ! program_running && [ -n "${exit_status:-}" ]; then
      echo "wait: no $what: the program ended (exit status $exit_status) after $((SECONDS - started)) s" >&2
      return 1
    fi
    if [ $((SECONDS - started)) -ge "$wait_seconds" ] || [ "$SECONDS" -ge "$test_deadline" ]; then
      fail "no $what within $((SECONDS - started)) s"
      finish
    fi
    sleep 0.1
  done
}

# wait_exit: waits for the program's end and sets $exit_status.
wait_exit() {
  wait_until "end of the program" program_ended
}

# probe_out KIND NAME: probe.exe's report of the window or box named NAME, in $tmp/probe.txt;
# false when there is no such window.
probe_out() {
  timeout "$(time_left)" wine "$probe" "$1" "$2" >"$tmp/probe.txt" 2>/dev/null </dev/null
}

# fact NAME: the value(s) of one line kind of the last probe report, one a line.
fact() {
  sed -n "s/^$1 //p" "$tmp/probe.txt"
}

# shown_and_painted KIND NAME: the window or box is there with nothing left to paint, so what the
# probe reads of it (its icon is read from the screen) is what the user sees.
shown_and_painted() {
  probe_out "$1" "$2" && [ "$(fact painted)" == 1 ]
}

# wait_for KIND NAME: waits until probe.exe finds the window or box, painted; its report is then
# the last one. False (saying what it waited for) when the program ended without it.
wait_for() {
  wait_until "$1 \"$2\"" shown_and_painted "$1" "$2"
}

fact_is() { probe_out "$1" "$2" && [ "$(fact "$3")" == "$4" ]; }

# expect_fact WHAT KIND NAME FACT VALUE: checks that the probe's FACT of the window or box becomes
# VALUE, waiting for it as for a window: a state the program reaches after what the test saw last
# (the window enabled again once a box has gone) takes the time it takes.
expect_fact() {
  wait_until "$2 \"$3\" with $4 $5" fact_is "$2" "$3" "$4" "$5"
  check_eq "$1" "$5" "$(fact "$4")"
}

gone() { ! probe_out "$1" "$2"; }

# wait_gone KIND NAME: waits until the window or box is gone.
wait_gone() {
  wait_until "end of the $1 \"$2\"" gone "$1" "$2"
}

# button_in_client: the main window's button as "left top width height" in its client area, from
# the last probe report of the window.
button_in_client() {
  local origin
  origin=$(fact client-origin)
  fact button | awk -v origin="$origin" '{ split(origin, o, " "); print $1 - o[1], $2 - o[2], $3, $4; exit }'
}

# The seconds left to the test's deadline (at least 1).
time_left() {
  local left=$((test_deadline - SECONDS))
  echo $((left > 0 ? left : 1))
}

# An X tool, ended at the test's deadline: some wait for a click on a missing window (xwininfo -id "").
x() { timeout "$(time_left)" "$@"; }

# x_window NAME: the X window of the visible wine window titled NAME (empty when there is none).
# xdotool dies on an X error when a window it walks vanishes meanwhile: such a search is repeated,
# for at most wait_seconds.
x_window() {
  local ids started=$SECONDS
  while :; do
    ids=$(x xdotool search --onlyvisible --name "^$1\$" 2>"$tmp/xdotool.err")
    grep -q 'X Error' "$tmp/xdotool.err" || break
    [ $((SECONDS - started)) -lt "$wait_seconds" ] || break
    sleep 0.05
  done
  printf '%s\n' "$ids" | head -n1
}

# x_geometry ID: the X window's place on the screen as "WIDTHxHEIGHT+X+Y" (empty when it is gone).
x_geometry() {
  x xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF}
         /Height:/ {h=$NF} END { if (w != "") print w "x" h "+" x "+" y }'
}

# screen_settled GEOMETRY: true once two pictures of GEOMETRY in a row, 0.25 s apart, are the same
# and not one flat colour (the black of the screen, or a background not yet drawn on), so the
# picture kept is of the finished drawing; the last one is in $tmp/shot.ppm.
screen_settled() {
  if [ -f "$tmp/shot.ppm" ]; then
    mv "$tmp/shot.ppm" "$tmp/shot-before.ppm"
    sleep 0.25
  fi
  x import -window root -crop "$1" +repage "$tmp/shot.ppm" 2>/dev/null || return 1
  [ -f "$tmp/shot-before.ppm" ] && cmp -s "$tmp/shot.ppm" "$tmp/shot-before.ppm" &&
    [ "$(x convert "$tmp/shot.ppm" -format '%k' info:)" -gt 1 ]
}

# shoot FILE_NAME NAME: a picture of the window titled NAME, cut from the screen once it is still.
shoot() {
  local id geometry
  id=$(x_window "$2")
  [ -n "$id" ] || { fail "no X window titled $2 to photograph"; return; }
  geometry=$(x_geometry "$id")
  [ -n "$geometry" ] || { fail "the X window titled $2 went before its picture"; return; }
  rm -f "$tmp/shot.ppm" "$tmp/shot-before.ppm"
  wait_until "still picture of $2" screen_settled "$geometry" || return
  x convert "$tmp/shot.ppm" "$artifacts/$1.png" && echo "screenshot: $artifacts/$1.png"
}

# pointer_at X Y: true when the X server has the pointer at X, Y.
pointer_at() {
  [ "$(x xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^[XY]=//p' | paste -sd' ')" == "$1 $2" ]
}

# move_pointer X Y: the pointer to X, Y, and back only once the X server has it there.
move_pointer() {
  x xdotool mousemove "$1" "$2"
  wait_until "pointer at $1 $2" pointer_at "$1" "$2"
}

# point_at NAME: the pointer over the middle of the window titled NAME, so keys reach it.
point_at() {
  local id geometry width height left top
  id=$(x_window "$1")
  [ -n "$id" ] || return 1
  geometry=$(x_geometry "$id")
  [ -n "$geometry" ] || return 1
  IFS='x+' read -r width height left top <<<"$geometry"
  move_pointer $((left + width / 2)) $((top + height / 2))
}

in_foreground() { probe_out "$1" "$2" && [ "$(fact foreground)" == 1 ]; }

# key_to KIND NAME KEY: presses KEY in the window or box titled NAME, once it is the foreground
# window (the one the keys go to) with the pointer over it.
key_to() {
  point_at "$2" || { fail "no window $2 for the key $3"; return 1; }
  wait_until "$1 \"$2\" in the foreground for the key $3" in_foreground "$1" "$2" || return 1
  x xdotool key "$3"
}

# click_button TEXT: clicks the button of the last probe report whose text is TEXT.
click_button() {
  local line left top width height
  line=$(fact button | awk -v text="$1" '{ t = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", t) } t == text { print; exit }')
  [ -n "$line" ] || { fail "no button $1"; return 1; }
  read -r left top width height _ <<<"$line"
  move_pointer $((left + width / 2)) $((top + height / 2)) || return 1
  x xdotool click 1
}

finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    [ -f "$tmp/program.log" ] && sed 's/^/program: /' "$tmp/program.log"
    exit 1
  fi
  echo "all checks passed"
  exit 0
}
