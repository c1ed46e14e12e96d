# shellcheck shell=bash
# Shared steps of the tests that drive the real program under a virtual X display: start and stop
# a private Xvfb (and, for the runs under a window manager, xfwm4 on it), wait for windows, send
# keys, take screenshots. Sourced by the ui_*_test.sh scripts.
#
# Every wait is for a state (a server taking connections, the window manager naming itself, a
# window shown, drawn or gone, a program ended), bounded by the wall clock, and fails in the test's
# own shell, naming what it waited for. The bounds of what must come are generous and each wait's
# own: a machine with two loaded cores takes seconds where a quiet one takes a tenth. Functions
# that find something set a variable (UI_WINDOW, UI_FOUND, UI_STATUS) instead of printing it, so
# that no failure is lost inside a $(...) subshell. Everything started here is stopped by its PID,
# and the work folder removed, when the test ends: normally, on a failure, on SIGTERM, SIGINT or
# SIGHUP, or when the test's own time bound (UI_TEST_SECONDS, below CTest's time-out, whose kill
# no trap can see) runs out.

# shellcheck source-path=SCRIPTDIR source=../../scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

# The bound of each wait for the display and the window manager to start.
UI_START_SECONDS=${UI_START_SECONDS:-60}
# The bound of each wait for a window or box to appear, be drawn or go, and for a program to end.
UI_WAIT_SECONDS=${UI_WAIT_SECONDS:-60}
# The whole test's bound, below CTest's time-out (300 s).
UI_TEST_SECONDS=${UI_TEST_SECONDS:-280}
UI_PIDS=()
# What the finding functions set, for the test that sources this file.
# shellcheck disable=SC2034
UI_WINDOW='' UI_STATUS=''
UI_WORK=
UI_WM=
UI_WM_PID=
UI_WATCHDOG_PID=
XVFB_PID=

# The programs and the tools read and print UTF-8 whatever the caller's locale (a fresh system
# sets none); C.UTF-8 exists on every Debian. ui_launch can give a program another locale.
export LC_ALL=C.UTF-8
unset LANGUAGE

# Exits 77 (skipped) with a reason when a tool that drives the display is missing.
ui_require_tools() {
  local tool
  for tool in Xvfb xdotool xwininfo xprop import convert compare "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
      exit 77
    fi
  done
}

ui_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Prints the end of a wait of SECONDS from now, in milliseconds of the wall clock: a loaded machine
# makes each try of a wait slower, not the wait longer.
ui_deadline() {
  local now=${EPOCHREALTIME//[!0-9]/}
  echo $((now / 1000 + $1 * 1000))
}

# True while DEADLINE (from ui_deadline) has not passed.
ui_before() {
  local now=${EPOCHREALTIME//[!0-9]/}
  [ $((now / 1000)) -lt "$1" ]
}

# Ends process PID: SIGTERM, then SIGKILL if it is still there after 5 s; reaps it.
ui_end_process() {
  local pid=$1 deadline
  deadline=$(ui_deadline 5)
  kill "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
  while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid")" != Z* ]]; do
    if ! ui_before "$deadline"; then
      kill -KILL "$pid" 2>/dev/null
      break
    fi
    sleep 0.1
  done
  wait "$pid" 2>/dev/null
  return 0
}

# Stops what this test started: the watchdog, the programs, the window manager (its session bus
# ends with it), the display; then removes the work folder. Runs once, on the way out.
ui_cleanup() {
  local pid child
  trap '' TERM INT HUP
  [ -n "$UI_WATCHDOG_PID" ] && ui_end_process "$UI_WATCHDOG_PID"
  for pid in "${UI_PIDS[@]}"; do
    ui_end_process "$pid"
  done
  if [ -n "$UI_WM_PID" ]; then
    for child in $(ps -o pid= --ppid "$UI_WM_PID"); do
      ui_end_process "$child"
    done
    ui_end_process "$UI_WM_PID"
  fi
  [ -n "$XVFB_PID" ] && ui_end_process "$XVFB_PID"
  if [ -n "$UI_WORK" ]; then
    chmod -R u+w "$UI_WORK" 2>/dev/null
    rm -rf "$UI_WORK"
  fi
  return 0
}

# Leaves through the EXIT trap, which cleans up, with the shell's status for SIGNAL.
ui_interrupted() {
  echo "FAIL: stopped by SIG$1" >&2
  exit $((128 + $(kill -l "$1")))
}

# After UI_TEST_SECONDS, sends this test SIGTERM, so it fails and cleans up before CTest kills it.
ui_start_watchdog() {
  local test_pid=$$ seconds=$UI_TEST_SECONDS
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
  UI_WATCHDOG_PID=$!
}

# Sets up the work folder, the cleanup, the time bound and the artefact folder: $MORVALE_ARTIFACTS,
# else DEFAULT_ARTIFACTS. Call first.
ui_begin() {
  local default_artifacts=$1 signal
  trap ui_cleanup EXIT
  for signal in TERM INT HUP; do
    # shellcheck disable=SC2064  # the signal's name is fixed now, on purpose
    trap "ui_interrupted $signal" "$signal"
  done
  UI_WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvale-ui-XXXXXX") || ui_fail "no temporary folder"
  ui_start_watchdog
  ARTIFACTS=${MORVALE_ARTIFACTS:-$default_artifacts}
  mkdir -p "$ARTIFACTS"
}

# Reads the script's options: --wm runs the test under the window manager (xfwm4).
ui_options() {
  local option
  for option in "$@"; do
    case $option in
      --wm) UI_WM=xfwm4 ;;
      *) ui_fail "unknown option $option" ;;
    esac
  done
  if [ -n "$UI_WM" ]; then
    ui_require_tools xfwm4 dbus-run-session
  fi
}

# Starts Xvfb on a free display and exports DISPLAY; with --wm, also the window manager. The
# pointer is put in a corner, away from where windows open.
ui_start_display() {
  start_xvfb "$UI_WORK" 1024x768 "$UI_START_SECONDS" || ui_fail "Xvfb did not start within $UI_START_SECONDS s"
  unset WAYLAND_DISPLAY
  # No accessibility bus here; without this GTK warns on every start.
  export NO_AT_BRIDGE=1
  [ -n "$UI_WM" ] && ui_start_wm
  xdotool mousemove 1023 767
}

# Starts xfwm4 (which needs a session bus) on the display, and waits until it manages the screen:
# it then names itself in the root window's _NET_SUPPORTING_WM_CHECK.
ui_start_wm() {
  local deadline
  deadline=$(ui_deadline "$UI_START_SECONDS")
  dbus-run-session -- xfwm4 --compositor=off >"$UI_WORK/wm.log" 2>&1 &
  UI_WM_PID=$!
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! ui_before "$deadline" || ! kill -0 "$UI_WM_PID" 2>/dev/null; then
      cat "$UI_WORK/wm.log" >&2
      ui_fail "the window manager xfwm4 did not start within $UI_START_SECONDS s"
    fi
    sleep 0.1
  done
}

# Starts PROGRAM in the background, its output in $UI_WORK/out-NAME, with the environment changed
# by the env(1) arguments that follow (VAR=VALUE, -u VAR). Sets UI_LAST_PID (the program's own
# PID: killing it ends the program).
ui_launch() {
  local name=$1 program=$2
  shift 2
  env "$@" "$program" >"$UI_WORK/out-$name" 2>&1 &
  UI_LAST_PID=$!
  UI_PIDS+=("$UI_LAST_PID")
}

# Sets UI_FOUND to the ids, one a line, of the visible windows of the programs this test started
# whose _NET_WM_NAME (the UTF-8 title GTK sets in every locale) is exactly TITLE; empty for none.
# xdotool dies on an X error when a window it walks vanishes meanwhile; such a search is repeated,
# not taken as "none".
ui_search() {
  local title=$1 pid deadline ids id
  UI_FOUND=
  for pid in "${UI_PIDS[@]}"; do
    kill -0 "$pid" 2>/dev/null || continue
    deadline=$(ui_deadline "$UI_WAIT_SECONDS")
    while :; do
      ids=$(xdotool search --onlyvisible --pid "$pid" 2>"$UI_WORK/xdotool.err")
      grep -q 'X Error' "$UI_WORK/xdotool.err" || break
      ui_before "$deadline" || ui_fail "xdotool kept failing for $UI_WAIT_SECONDS s: $(cat "$UI_WORK/xdotool.err")"
      sleep 0.05
    done
    for id in $ids; do
      if [ "$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME = \"$title\"" ]; then
        UI_FOUND+="$id"$'\n'
      fi
    done
  done
  UI_FOUND=${UI_FOUND%$'\n'}
}

# Waits for the one visible window titled exactly TITLE and sets UI_WINDOW to its id. Fails, naming
# the title, when none appears within UI_WAIT_SECONDS or more than one does.
ui_wait_window() {
  local title=$1 deadline
  deadline=$(ui_deadline "$UI_WAIT_SECONDS")
  while :; do
    ui_search "$title"
    if [ -n "$UI_FOUND" ]; then
      [ "$(wc -l <<<"$UI_FOUND")" -eq 1 ] || ui_fail "more than one window titled $title"
      # shellcheck disable=SC2034  # read by the test
      UI_WINDOW=$UI_FOUND
      return 0
    fi
    ui_before "$deadline" || ui_fail "no window titled $title appeared within $UI_WAIT_SECONDS s"
    sleep 0.1
  done
}

# Waits until no visible window is titled TITLE.
ui_wait_gone() {
  local title=$1 deadline
  deadline=$(ui_deadline "$UI_WAIT_SECONDS")
  while ui_search "$title" && [ -n "$UI_FOUND" ]; do
    ui_before "$deadline" || ui_fail "the window titled $title did not close within $UI_WAIT_SECONDS s"
    sleep 0.1
  done
}

# True when a visible window is titled TITLE now.
ui_window_shown() {
  ui_search "$1"
  [ -n "$UI_FOUND" ]
}

# Waits for the program with PID (started by ui_launch) to end and sets UI_STATUS to its status.
ui_wait_exit() {
  local pid=$1 deadline
  deadline=$(ui_deadline "$UI_WAIT_SECONDS")
  while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid")" != Z* ]]; do
    ui_before "$deadline" || ui_fail "the program (PID $pid) did not end within $UI_WAIT_SECONDS s"
    sleep 0.1
  done
  wait "$pid"
  # shellcheck disable=SC2034  # read by the test
  UI_STATUS=$?
}

# Ends the program with PID.
ui_stop() {
  ui_end_process "$1"
}

# Sends KEYS to window WINDOW. Without a window manager the keyboard follows the pointer, so the
# pointer is put over the window first, and back in its corner afterwards (a window under it would
# have the keyboard, and draw its focus mark, when the next one opens); under a window manager the
# window is given the keyboard directly. Either way the keys go only once the X server has the
# pointer there or the focus on the window (--sync).
ui_keys() {
  local window=$1
  shift
  if [ -n "$UI_WM" ]; then
    xdotool windowfocus --sync "$window"
    xdotool key --delay 50 "$@"
  else
    xdotool mousemove --sync --window "$window" 5 5
    xdotool key --delay 50 "$@"
    xdotool mousemove --sync 1023 767
  fi
}

# Clicks the left button at X,Y inside WINDOW, once the pointer is there.
ui_click() {
  xdotool mousemove --sync --window "$1" "$2" "$3" click 1
}

# Prints "WIDTH HEIGHT X Y" of WINDOW as the X server has it.
ui_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                           /Width:/ {w = $2} /Height:/ {h = $2} END {print w, h, x, y}'
}

# Prints "LEFT RIGHT TOP BOTTOM", the widths of the window manager's frame around WINDOW
# (_NET_FRAME_EXTENTS), or "0 0 0 0" without a window manager.
ui_frame_extents() {
  local extents
  extents=$(xprop -id "$1" -notype _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^_NET_FRAME_EXTENTS = //p')
  if [ -n "$extents" ]; then
    tr -d ',' <<<"$extents"
  else
    echo 0 0 0 0
  fi
}

# ui_drawn_picture GEOMETRY FILE WHAT: saves the part GEOMETRY (WxH+X+Y) of the screen to FILE once
# it is drawn: not one flat colour (a mapped window shows its background until the toolkit's first
# frame) and the same in two pictures 0.25 s apart (the toolkit fades state changes in over a few
# frames). Fails, naming WHAT, when that does not come within UI_WAIT_SECONDS.
ui_drawn_picture() {
  local geometry=$1 file=$2 what=$3 deadline
  deadline=$(ui_deadline "$UI_WAIT_SECONDS")
  import -window root -crop "$geometry" +repage "$file"
  while :; do
    sleep 0.25
    import -window root -crop "$geometry" +repage "$UI_WORK/settling.png"
    if [ "$(compare -metric AE "$file" "$UI_WORK/settling.png" null: 2>&1)" = 0 ] &&
      [ "$(convert "$file" -format '%k' info:)" -gt 1 ]; then
      return 0
    fi
    mv "$UI_WORK/settling.png" "$file"
    ui_before "$deadline" || ui_fail "$what was not drawn, or kept changing, for $UI_WAIT_SECONDS s"
  done
}

# Waits until the window manager has framed WINDOW (it names the frame's widths in
# _NET_FRAME_EXTENTS); at once without a window manager.
ui_wait_framed() {
  local window=$1 deadline
  [ -n "$UI_WM" ] || return 0
  deadline=$(ui_deadline "$UI_WAIT_SECONDS")
  until xprop -id "$window" -notype _NET_FRAME_EXTENTS 2>/dev/null | grep -q '^_NET_FRAME_EXTENTS = '; do
    ui_before "$deadline" || ui_fail "the window manager did not frame $window within $UI_WAIT_SECONDS s"
    sleep 0.1
  done
}

# Saves the screen to $ARTIFACTS/NAME.png, and the part showing WINDOW, with the window manager's
# frame where there is one, to NAME-window.png, once that part is drawn.
ui_screenshot() {
  local name=$1 window=${2:-} w h x y left right top bottom
  if [ -n "$window" ]; then
    # The client area first: the frame around it is drawn by the window manager, at its own time.
    ui_client_picture "$window" "$UI_WORK/client.png"
    ui_wait_framed "$window"
    read -r w h x y < <(ui_geometry "$window")
    read -r left right top bottom < <(ui_frame_extents "$window")
    ui_drawn_picture "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
      "$ARTIFACTS/$name-window.png" "window $window with its frame"
  fi
  import -window root "$ARTIFACTS/$name.png"
}

# Saves what WINDOW's client area shows to FILE (no frame), for comparing two runs or reading its
# ink, once it is drawn (ui_drawn_picture).
ui_client_picture() {
  local window=$1 file=$2 w h x y
  read -r w h x y < <(ui_geometry "$window")
  ui_drawn_picture "${w}x${h}+${x}+${y}" "$file" "window $window"
}

# True when the pictures FILE1 and FILE2 have the same size and pixels. When they differ, both
# are copied to $ARTIFACTS with "differs-" before their names.
ui_same_picture() {
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$differing" = 0 ] && return 0
  echo "$1 and $2: $differing pixels differ" >&2
  cp "$1" "$ARTIFACTS/differs-$(basename "$1")"
  cp "$2" "$ARTIFACTS/differs-$(basename "$2")"
  return 1
}

# Twips to pixels at DPI, rounded as the program rounds.
ui_twips() {
  echo $((($1 * $2 + 720) / 1440))
}

# --- what the window manager shows -------------------------------------------------------------

# Waits until the window manager has set _NET_WM_ALLOWED_ACTIONS on WINDOW and sets UI_FOUND to it.
ui_wait_allowed_actions() {
  local window=$1 deadline
  deadline=$(ui_deadline "$UI_WAIT_SECONDS")
  while :; do
    UI_FOUND=$(xprop -id "$window" -notype _NET_WM_ALLOWED_ACTIONS 2>/dev/null |
      sed -n 's/^_NET_WM_ALLOWED_ACTIONS = //p')
    [ -n "$UI_FOUND" ] && return 0
    ui_before "$deadline" || ui_fail "the window manager set no _NET_WM_ALLOWED_ACTIONS on $window"
    sleep 0.1
  done
}

# ui_check_managed WINDOW TITLE OWNER: through the window manager, WINDOW is titled TITLE, may be
# closed and moved but not resized, minimised or maximised, has a fixed size (minimum = maximum in
# WM_NORMAL_HINTS), and is transient for OWNER (a window id; "-" for none). No-op without a window
# manager.
ui_check_managed() {
  local window=$1 title=$2 owner=$3 action hints min max transient
  [ -n "$UI_WM" ] || return 0
  [ "$(xprop -id "$window" -notype _NET_WM_NAME)" = "_NET_WM_NAME = \"$title\"" ] ||
    ui_fail "[$title] _NET_WM_NAME is $(xprop -id "$window" -notype _NET_WM_NAME)"
  ui_wait_allowed_actions "$window"
  for action in CLOSE MOVE; do
    grep -qw "_NET_WM_ACTION_$action" <<<"$UI_FOUND" ||
      ui_fail "[$title] the window manager does not allow $action: $UI_FOUND"
  done
  for action in RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
    grep -qw "_NET_WM_ACTION_$action" <<<"$UI_FOUND" &&
      ui_fail "[$title] the window manager allows $action: $UI_FOUND"
  done
  hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  if [ -z "$min" ] || [ "$min" != "$max" ]; then
    ui_fail "[$title] not of fixed size: $hints"
  fi
  transient=$(xprop -id "$window" -notype WM_TRANSIENT_FOR 2>/dev/null |
    sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  if [ "$owner" = - ]; then
    [ -z "$transient" ] || ui_fail "[$title] is transient for $transient, want no owner"
  else
    [ "$((transient))" -eq "$((owner))" ] 2>/dev/null ||
      ui_fail "[$title] is transient for '${transient:-none}', want the main window $(printf '0x%x' "$owner")"
  fi
  echo "ok [$title]: under xfwm4 titled so, close and move only ($(wc -w <<<"$UI_FOUND") actions), fixed at $min, owner ${transient:-none}"
}
