# shellcheck shell=bash
# The steps of the tests that drive the real Linux program under a virtual X display, on top of
# the project's one shell-test library (testing/script_test_lib.sh: reporting, bounded waits,
# clean-up, the test's own time bound, the display): the window manager for the runs under one
# (xfwm4), the program started and found by its windows, keys, clicks, screenshots and what the
# window manager makes of a window. Sourced by the ui_*_test.sh scripts.
#
# Functions that find something set a variable (UI_WINDOW, UI_FOUND, UI_STATUS) instead of printing
# it, so that no failure is lost inside a $(...) subshell.

# shellcheck source-path=SCRIPTDIR source=../../testing/script_test_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../testing/script_test_lib.sh"

UI_PIDS=()
UI_NAMES=()
# What the finding functions set, for the test that sources this file.
# shellcheck disable=SC2034
UI_WINDOW='' UI_STATUS=''
UI_WM=

# The titles of the program's window and of its boxes, as the tests find them.
# shellcheck disable=SC2034
main_title="消費税率１０％コンバートツール" confirm_title="変更実行の確認" success_title="変更正常終了" error_title="Morvale"

# The programs and the tools read and print UTF-8 whatever the caller's locale (a fresh system
# sets none); C.UTF-8 exists on every Debian. ui_launch can give a program another locale.
export LC_ALL=C.UTF-8
unset LANGUAGE

# ui_require_tools [TOOL...]: skips the test when a tool that drives the display, or TOOL, is
# missing.
# shellcheck disable=SC2120  # the tools beyond the display's are optional
ui_require_tools() {
  require_tools Xvfb xdotool xwininfo xprop import convert compare "$@"
}

# Sets up the work folder ($tmp), the time bound and the artefact folder: $MORVALE_ARTIFACTS,
# else DEFAULT_ARTIFACTS. Call first.
ui_begin() {
  make_tmp ui
  start_watchdog
  ARTIFACTS=${MORVALE_ARTIFACTS:-$1}
  mkdir -p "$ARTIFACTS"
}

# Reads the script's options: --wm runs the test under the window manager (xfwm4).
ui_options() {
  local option
  for option in "$@"; do
    case $option in
      --wm) UI_WM=xfwm4 ;;
      *) fail_now "unknown option $option" ;;
    esac
  done
  if [ -n "$UI_WM" ]; then
    require_tools xfwm4 dbus-run-session
  fi
}

# Starts Xvfb on a free display and exports DISPLAY; with --wm, also the window manager. The
# pointer is put in a corner, away from where windows open.
ui_start_display() {
  start_display 1024x768
  # No accessibility bus here; without this GTK warns on every start.
  export NO_AT_BRIDGE=1
  [ -n "$UI_WM" ] && ui_start_wm
  xdotool mousemove 1023 767
}

# Ends the window manager and what it started (its session bus ends with it).
ui_end_wm() {
  local child
  for child in $(ps -o pid= --ppid "$1"); do
    end_process "$child"
  done
  end_process "$1"
}

# Starts xfwm4 (which needs a session bus) on the display, and waits until it manages the screen:
# it then names itself in the root window's _NET_SUPPORTING_WM_CHECK.
ui_start_wm() {
  local wm_pid until_ms
  until_ms=$(deadline "$MORVALE_START_SECONDS")
  dbus-run-session -- xfwm4 --compositor=off >"$tmp/wm.log" 2>&1 &
  wm_pid=$!
  at_exit "ui_end_wm $wm_pid"
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! before "$until_ms" || ! kill -0 "$wm_pid" 2>/dev/null; then
      cat "$tmp/wm.log" >&2
      fail_now "the window manager xfwm4 did not start within $MORVALE_START_SECONDS s"
    fi
    sleep 0.1
  done
}

# Starts PROGRAM in the background, its output in $tmp/out-NAME, with the environment changed
# by the env(1) arguments that follow (VAR=VALUE, -u VAR). Sets UI_LAST_PID (the program's own
# PID: killing it ends the program), which is ended with the test.
ui_launch() {
  local name=$1 program=$2
  shift 2
  env "$@" "$program" >"$tmp/out-$name" 2>&1 &
  UI_LAST_PID=$!
  UI_PIDS+=("$UI_LAST_PID")
  UI_NAMES+=("$name")
  at_exit "end_process $UI_LAST_PID"
}

# After a failure: each program this test started, whether it still runs, and what it printed;
# the titles of the windows on the screen.
report_on_failure() {
  local i id
  for i in "${!UI_PIDS[@]}"; do
    if kill -0 "${UI_PIDS[i]}" 2>/dev/null; then
      echo "program ${UI_NAMES[i]} (PID ${UI_PIDS[i]}) still runs; its output:"
    else
      echo "program ${UI_NAMES[i]} (PID ${UI_PIDS[i]}) has ended; its output:"
    fi
    sed 's/^/  /' "$tmp/out-${UI_NAMES[i]}" 2>/dev/null | tail -n 40
  done
  if [ -n "${DISPLAY:-}" ]; then
    for id in $(timeout 10 xdotool search --onlyvisible --name '' 2>/dev/null); do
      echo "window $id: $(timeout 10 xprop -id "$id" -notype _NET_WM_NAME WM_NAME 2>/dev/null | tr '\n' ' ')"
    done
  fi
}

# Sets UI_FOUND to the ids, one a line, of the visible windows of the programs this test started
# whose _NET_WM_NAME (the UTF-8 title GTK sets in every locale) is exactly TITLE; empty for none.
ui_search() {
  local title=$1 pid id
  UI_FOUND=
  for pid in "${UI_PIDS[@]}"; do
    kill -0 "$pid" 2>/dev/null || continue
    find_x_windows --pid "$pid"
    for id in $FOUND; do
      if [ "$(xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME = \"$title\"" ]; then
        UI_FOUND+="$id"$'\n'
      fi
    done
  done
  UI_FOUND=${UI_FOUND%$'\n'}
}

# Waits for the one visible window titled exactly TITLE and sets UI_WINDOW to its id. Fails, naming
# the title, when none appears within MORVALE_WAIT_SECONDS or more than one does.
ui_wait_window() {
  local title=$1 until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  while :; do
    ui_search "$title"
    if [ -n "$UI_FOUND" ]; then
      [ "$(wc -l <<<"$UI_FOUND")" -eq 1 ] || fail_now "more than one window titled $title"
      # shellcheck disable=SC2034  # read by the test
      UI_WINDOW=$UI_FOUND
      return 0
    fi
    before "$until_ms" || fail_now "no window titled $title appeared within $MORVALE_WAIT_SECONDS s"
    sleep 0.1
  done
}

# Waits until no visible window is titled TITLE.
ui_wait_gone() {
  local title=$1 until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  while ui_search "$title" && [ -n "$UI_FOUND" ]; do
    before "$until_ms" || fail_now "the window titled $title did not close within $MORVALE_WAIT_SECONDS s"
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
  local pid=$1 until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  while kill -0 "$pid" 2>/dev/null && [[ "$(ps -o stat= -p "$pid")" != Z* ]]; do
    before "$until_ms" || fail_now "the program (PID $pid) did not end within $MORVALE_WAIT_SECONDS s"
    sleep 0.1
  done
  wait "$pid"
  # shellcheck disable=SC2034  # read by the test
  UI_STATUS=$?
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

# Waits until the window manager has framed WINDOW (it names the frame's widths in
# _NET_FRAME_EXTENTS); at once without a window manager.
ui_wait_framed() {
  local window=$1 until_ms
  [ -n "$UI_WM" ] || return 0
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  until xprop -id "$window" -notype _NET_FRAME_EXTENTS 2>/dev/null | grep -q '^_NET_FRAME_EXTENTS = '; do
    before "$until_ms" || fail_now "the window manager did not frame $window within $MORVALE_WAIT_SECONDS s"
    sleep 0.1
  done
}

# Saves the screen to $ARTIFACTS/NAME.png, and the part showing WINDOW, with the window manager's
# frame where there is one, to NAME-window.png, once that part is drawn.
ui_screenshot() {
  local name=$1 window=${2:-} w h x y left right top bottom
  if [ -n "$window" ]; then
    # The client area first: the frame around it is drawn by the window manager, at its own time.
    ui_client_picture "$window" "$tmp/client.png"
    ui_wait_framed "$window"
    read -r w h x y < <(ui_geometry "$window")
    read -r left right top bottom < <(ui_frame_extents "$window")
    drawn_picture "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
      "$ARTIFACTS/$name-window.png" "window $window with its frame"
  fi
  import -window root "$ARTIFACTS/$name.png"
}

# Saves what WINDOW's client area shows to FILE (no frame), for comparing two runs or reading its
# ink, once it is drawn (ui_drawn_picture).
ui_client_picture() {
  local window=$1 file=$2 w h x y
  read -r w h x y < <(ui_geometry "$window")
  drawn_picture "${w}x${h}+${x}+${y}" "$file" "window $window"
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
  local window=$1 until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  while :; do
    UI_FOUND=$(xprop -id "$window" -notype _NET_WM_ALLOWED_ACTIONS 2>/dev/null |
      sed -n 's/^_NET_WM_ALLOWED_ACTIONS = //p')
    [ -n "$UI_FOUND" ] && return 0
    before "$until_ms" || fail_now "the window manager set no _NET_WM_ALLOWED_ACTIONS on $window"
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
    fail_now "[$title] _NET_WM_NAME is $(xprop -id "$window" -notype _NET_WM_NAME)"
  ui_wait_allowed_actions "$window"
  for action in CLOSE MOVE; do
    grep -qw "_NET_WM_ACTION_$action" <<<"$UI_FOUND" ||
      fail_now "[$title] the window manager does not allow $action: $UI_FOUND"
  done
  for action in RESIZE MINIMIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
    grep -qw "_NET_WM_ACTION_$action" <<<"$UI_FOUND" &&
      fail_now "[$title] the window manager allows $action: $UI_FOUND"
  done
  hints=$(xprop -id "$window" WM_NORMAL_HINTS)
  min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  if [ -z "$min" ] || [ "$min" != "$max" ]; then
    fail_now "[$title] not of fixed size: $hints"
  fi
  transient=$(xprop -id "$window" -notype WM_TRANSIENT_FOR 2>/dev/null |
    sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  if [ "$owner" = - ]; then
    [ -z "$transient" ] || fail_now "[$title] is transient for $transient, want no owner"
  else
    [ "$((transient))" -eq "$((owner))" ] 2>/dev/null ||
      fail_now "[$title] is transient for '${transient:-none}', want the main window $(printf '0x%x' "$owner")"
  fi
  echo "ok [$title]: under xfwm4 titled so, close and move only ($(wc -w <<<"$UI_FOUND") actions), fixed at $min, owner ${transient:-none}"
}
