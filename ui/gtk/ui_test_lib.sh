# Shared steps of the tests that drive the real program under a virtual X display: start and stop
# a private Xvfb, wait for windows, send keys, take screenshots. Sourced by the ui_*_test.sh scripts.
# Every wait is bounded; every process started here is stopped by its PID when the test ends.

# shellcheck source=scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb.sh"

UI_WAIT_SECONDS=${UI_WAIT_SECONDS:-15}
UI_PIDS=()
XVFB_PID=

# Exits 77 (skipped) with a reason when a tool that drives the display is missing.
ui_require_tools() {
  local tool
  for tool in Xvfb xdotool xwininfo xprop import convert; do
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

# Starts Xvfb on a free display and exports DISPLAY.
ui_start_xvfb() {
  start_xvfb "$UI_WORK" 1024x768 "$UI_WAIT_SECONDS" || ui_fail "Xvfb did not start"
  unset WAYLAND_DISPLAY
  # No accessibility bus here; without this GTK warns on every start.
  export NO_AT_BRIDGE=1
}

# Stops what this test started: the programs, then the display, then removes the work folder.
ui_cleanup() {
  local pid
  for pid in "${UI_PIDS[@]}"; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [ -n "${UI_WORK:-}" ] && chmod -R u+w "$UI_WORK" 2>/dev/null
  [ -n "${UI_WORK:-}" ] && rm -rf "$UI_WORK"
  return 0
}

# Sets up the work folder, the cleanup and the artefact folder: $MORVALE_ARTIFACTS, else
# DEFAULT_ARTIFACTS. Call first.
ui_begin() {
  local default_artifacts=$1
  UI_WORK=$(mktemp -d /tmp/morvale-ui-XXXXXX)
  trap ui_cleanup EXIT
  ARTIFACTS=${MORVALE_ARTIFACTS:-$default_artifacts}
  mkdir -p "$ARTIFACTS"
}

# Starts PROGRAM in the background, its output in $UI_WORK/out-NAME. Sets UI_LAST_PID (the
# program's own PID: killing it ends the program).
ui_launch() {
  local name=$1 program=$2
  "$program" >"$UI_WORK/out-$name" 2>&1 &
  UI_LAST_PID=$!
  UI_PIDS+=("$UI_LAST_PID")
}

# Prints the ids of the visible windows titled exactly TITLE (none: nothing). xdotool dies on an X
# error when a window it walks vanishes meanwhile; such a search is repeated, not taken as "none".
ui_search() {
  local title=$1 attempt ids
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    ids=$(xdotool search --onlyvisible --name "^${title}\$" 2>"$UI_WORK/xdotool.err")
    grep -q 'X Error' "$UI_WORK/xdotool.err" || break
    sleep 0.05
  done
  grep -q 'X Error' "$UI_WORK/xdotool.err" && ui_fail "xdotool kept failing: $(cat "$UI_WORK/xdotool.err")"
  [ -n "$ids" ] && echo "$ids"
  return 0
}

# Prints the id of the one visible window titled exactly TITLE, waiting for it to appear.
ui_wait_window() {
  local title=$1 tries=$((UI_WAIT_SECONDS * 10)) ids
  while :; do
    ids=$(ui_search "$title")
    if [ -n "$ids" ]; then
      [ "$(wc -l <<<"$ids")" -eq 1 ] || ui_fail "more than one window titled $title"
      echo "$ids"
      return 0
    fi
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || ui_fail "no window titled $title appeared"
    sleep 0.1
  done
}

# Waits until no visible window is titled TITLE.
ui_wait_gone() {
  local title=$1 tries=$((UI_WAIT_SECONDS * 10))
  while [ -n "$(ui_search "$title")" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || ui_fail "the window titled $title did not close"
    sleep 0.1
  done
}

# True when a visible window is titled TITLE now.
ui_window_shown() {
  [ -n "$(ui_search "$1")" ]
}

# Prints the exit status of the program with PID (started by ui_launch), waiting for it to end.
ui_wait_exit() {
  local pid=$1 tries=$((UI_WAIT_SECONDS * 10)) status
  while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid")" != Z* ]]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || ui_fail "the program (PID $pid) did not end"
    sleep 0.1
  done
  wait "$pid"
  status=$?
  echo "$status"
}

# Ends the program with PID and waits for it.
ui_stop() {
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

# Sends KEYS to window WINDOW. Without a window manager the keyboard follows the pointer, so the
# pointer is put over the window first.
ui_keys() {
  local window=$1
  shift
  xdotool mousemove --window "$window" 5 5
  xdotool key --delay 50 "$@"
}

# Prints "WIDTH HEIGHT X Y" of WINDOW as the X server has it.
ui_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
                           /Width:/ {w = $2} /Height:/ {h = $2} END {print w, h, x, y}'
}

# Saves the screen to $ARTIFACTS/NAME.png, and the part showing WINDOW to NAME-window.png.
ui_screenshot() {
  local name=$1 window=${2:-} w h x y
  import -window root "$ARTIFACTS/$name.png"
  if [ -n "$window" ]; then
    read -r w h x y < <(ui_geometry "$window")
    convert "$ARTIFACTS/$name.png" -crop "${w}x${h}+${x}+${y}" +repage "$ARTIFACTS/$name-window.png"
  fi
}

# Twips to pixels at DPI, rounded as the program rounds.
ui_twips() {
  echo $((($1 * $2 + 720) / 1440))
}
