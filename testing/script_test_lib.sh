# shellcheck shell=bash
# The one library of the project's shell tests (the Linux window's, the Windows program's under
# wine, and the checks of the built files): reporting, bounded waits, clean-up, the test's own time
# bound, a private X display, window searches and pictures of what is drawn. The two window
# libraries (ui/gtk/ui_test_lib.sh, ui/win32/wine_tests/lib.sh) source it and add what drives
# their toolkit.
#
# Reporting: `fail` counts a failed check and goes on; `fail_now` fails and ends the test; `finish`
# ends it, with status 1 when any check failed; `skip` ends it with 77 (a tool is missing).
# Every wait is for a state (a server taking connections, a window shown, drawn or gone, a program
# ended), bounded by the wall clock, and fails in the test's own shell, naming what it waited for.
# The bounds of what must come are generous and each wait's own: two loaded cores take seconds
# where a quiet machine takes a tenth. Only a wait for what must not come is short.
# Everything the test starts is ended, and its folders removed, when it ends: normally, on a
# failure, on SIGTERM, SIGINT or SIGHUP, or when its own time bound runs out (below CTest's
# time-out, whose SIGKILL no trap can see).

# shellcheck source-path=SCRIPTDIR source=../scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"

# The bound of each wait for a display or a window manager to start.
MORVALE_START_SECONDS=${MORVALE_START_SECONDS:-60}
# The bound of each wait for a window or box to appear, be drawn or go, and for a program to end.
MORVALE_WAIT_SECONDS=${MORVALE_WAIT_SECONDS:-60}
# The whole test's bound, below CTest's time-out (300 s).
MORVALE_TEST_SECONDS=${MORVALE_TEST_SECONDS:-280}

failures=0
test_cleanups=()
test_watchdog_pid=
test_deadline_ms=
# What the finding functions set, for the test that sources this file.
# shellcheck disable=SC2034
FOUND=''

# --- reporting -------------------------------------------------------------------------------

skip() {
  echo "SKIP: $*"
  exit 77
}

# require_tools TOOL...: skips the test, naming the first missing tool.
require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/install-deps installs it)"
  done
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# check_eq WHAT EXPECTED ACTUAL
check_eq() {
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    fail "$1: expected [$2], got [$3]"
  fi
}

# Ends the test: status 1 after any failed check, else 0. A library may define
# report_on_failure, which then says more (a program's log, say).
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed"
    declare -F report_on_failure >/dev/null && report_on_failure
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# fail_now WHAT: a failure after which the test cannot go on.
fail_now() {
  fail "$@"
  finish
}

# --- clean-up and the test's own bound -----------------------------------------------------------

# at_exit COMMAND: runs COMMAND (eval'd) when the test ends, after those added later.
at_exit() {
  test_cleanups+=("$1")
}

test_cleanup() {
  local i
  trap '' TERM INT HUP
  [ -n "$test_watchdog_pid" ] && end_process "$test_watchdog_pid"
  for ((i = ${#test_cleanups[@]} - 1; i >= 0; i--)); do
    eval "${test_cleanups[i]}" >/dev/null 2>&1
  done
  return 0
}

# Leaves through the EXIT trap, which cleans up, with the shell's status for SIGNAL.
test_interrupted() {
  echo "FAIL: stopped by SIG$1" >&2
  exit $((128 + $(kill -l "$1")))
}

trap test_cleanup EXIT
for test_signal in TERM INT HUP; do
  # shellcheck disable=SC2064  # the signal's name is fixed now, on purpose
  trap "test_interrupted $test_signal" "$test_signal"
done
unset test_signal

# start_watchdog: after MORVALE_TEST_SECONDS, sends this test SIGTERM, so that it fails and
# cleans up before CTest kills it.
start_watchdog() {
  local test_pid=$$ seconds=$MORVALE_TEST_SECONDS
  test_deadline_ms=$(deadline "$seconds")
  (
    sleeper=
    trap '[ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null && wait "$sleeper"; exit 0' TERM
    sleep "$seconds" &
    sleeper=$!
    if wait "$sleeper"; then
      echo "FAIL: the test ran for more than $seconds s" >&2
      kill -TERM "$test_pid"
    fi
  ) &
  test_watchdog_pid=$!
}

# The whole seconds left of the test's own bound (at least 1), for a tool run under timeout(1).
time_left() {
  local now=${EPOCHREALTIME//[!0-9]/} left
  [ -n "$test_deadline_ms" ] || { echo "$MORVALE_TEST_SECONDS"; return; }
  left=$(((test_deadline_ms - now / 1000) / 1000))
  echo $((left > 0 ? left : 1))
}

# make_tmp NAME: the test's temp folder, $tmp, removed when the test ends.
make_tmp() {
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/morvale-$1-XXXXXX") || fail_now "no temp folder"
  at_exit "chmod -R u+w '$tmp'; rm -rf '$tmp'"
}

# --- waits -----------------------------------------------------------------------------------------

# Prints the end of a wait of SECONDS from now, in milliseconds of the wall clock: a loaded machine
# makes each try of a wait slower, not the wait longer.
deadline() {
  local now=${EPOCHREALTIME//[!0-9]/}
  echo $((now / 1000 + $1 * 1000))
}

# True while DEADLINE (from deadline) has not passed.
before() {
  local now=${EPOCHREALTIME//[!0-9]/}
  [ $((now / 1000)) -lt "$1" ]
}

# Ends process PID: SIGTERM, then SIGKILL if it is still there after 5 s; reaps it.
end_process() {
  local pid=$1 until_ms
  until_ms=$(deadline 5)
  kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid")" != Z* ]]; do
    if ! before "$until_ms"; then
      kill -KILL "$pid" 2>/dev/null
      break
    fi
    sleep 0.1
  done
  wait "$pid" 2>/dev/null
  return 0
}

# --- the display -----------------------------------------------------------------------------------

# start_display WIDTHxHEIGHT: a private Xvfb (black root), DISPLAY exported, ended with the test.
# Needs $tmp.
start_display() {
  start_xvfb "$tmp" "$1" "$MORVALE_START_SECONDS" ||
    fail_now "Xvfb did not start within $MORVALE_START_SECONDS s"
  at_exit "end_process $XVFB_PID"
  unset WAYLAND_DISPLAY
}

# find_x_windows ARGS...: sets FOUND to the ids, one a line, of `xdotool search --onlyvisible
# ARGS`. xdotool dies on an X error when a window it walks vanishes meanwhile: such a search is
# repeated, not taken as "none", for at most MORVALE_WAIT_SECONDS. Needs $tmp.
find_x_windows() {
  local until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  while :; do
    # shellcheck disable=SC2034  # read by the caller
    FOUND=$(timeout "$(time_left)" xdotool search --onlyvisible "$@" 2>"$tmp/xdotool.err")
    grep -q 'X Error' "$tmp/xdotool.err" || return 0
    before "$until_ms" ||
      fail_now "xdotool kept failing for $MORVALE_WAIT_SECONDS s: $(cat "$tmp/xdotool.err")"
    sleep 0.05
  done
}

# drawn_picture GEOMETRY FILE WHAT: saves the part GEOMETRY (WxH+X+Y) of the screen to FILE once
# it is drawn: not one flat colour (a mapped window shows its background, or the black root, until
# the toolkit's first frame) and the same in two pictures 0.25 s apart (toolkits fade state changes
# in over a few frames). Fails, naming WHAT, when that does not come within MORVALE_WAIT_SECONDS.
# Needs $tmp.
drawn_picture() {
  local geometry=$1 file=$2 what=$3 until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  import -window root -crop "$geometry" +repage "$file"
  while :; do
    sleep 0.25
    import -window root -crop "$geometry" +repage "$tmp/settling.png"
    if [ "$(compare -metric AE "$file" "$tmp/settling.png" null: 2>&1)" = 0 ] &&
      [ "$(convert "$file" -format '%k' info:)" -gt 1 ]; then
      return 0
    fi
    mv "$tmp/settling.png" "$file"
    before "$until_ms" || fail_now "$what was not drawn, or kept changing, for $MORVALE_WAIT_SECONDS s"
  done
}
