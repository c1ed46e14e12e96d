# Shared by the GUI tests of Morvale.exe under wine: an X display of the test's own, the wine
# prefix (the test run's, or one of the test's own), a temporary installation folder, the program
# started and ended, its windows found, read (probe.exe), driven (xdotool) and photographed.
# Every test sources this, sets `exe` and `probe` from its arguments, and ends with `finish`.
set -uo pipefail

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$lib_dir/../../.." && pwd)
# shellcheck source=scripts/xvfb.sh
. "$source_dir/scripts/xvfb.sh"
main_title=消費税率１０％コンバートツール
failures=0
cleanups=()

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
  tmp=$(mktemp -d /tmp/morvale-wine-gui-XXXXXX)
  cleanups+=("rm -rf '$tmp'")
  artifacts=${MORVALE_ARTIFACTS:-${3:-$(cd "$(dirname "$exe")" && pwd)/artifacts}}
  mkdir -p "$artifacts"
  start_display
  use_prefix
}

start_display() {
  local started=0
  start_xvfb "$tmp" 1280x1024 10 || started=1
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
  cleanups+=("kill $program_pid")
}

# wait_exit SECONDS: waits for the program's end and sets $exit_status (124 when it did not end).
wait_exit() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then
    exit_status=124
    return
  fi
  wait "$program_pid"
  exit_status=$?
}

# probe_out KIND NAME: probe.exe's report of the window or box named NAME, in $tmp/probe.txt;
# false when there is no such window.
probe_out() {
  wine "$probe" "$1" "$2" >"$tmp/probe.txt" 2>/dev/null </dev/null
}

# fact NAME: the value(s) of one line kind of the last probe report, one a line.
fact() {
  sed -n "s/^$1 //p" "$tmp/probe.txt"
}

# wait_for KIND NAME SECONDS: waits until probe.exe finds the window or box.
wait_for() {
  local i
  for ((i = 0; i < $3 * 4; i++)); do
    probe_out "$1" "$2" && return 0
    sleep 0.25
  done
  return 1
}

# button_in_client: the main window's button as "left top width height" in its client area, from
# the last probe report of the window.
button_in_client() {
  local origin
  origin=$(fact client-origin)
  fact button | awk -v origin="$origin" '{ split(origin, o, " "); print $1 - o[1], $2 - o[2], $3, $4; exit }'
}

# x_window NAME: the X window of the visible wine window titled NAME (empty when there is none).
# xdotool dies on an X error when a window it walks vanishes meanwhile: such a search is repeated.
x_window() {
  local attempt ids
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    ids=$(xdotool search --onlyvisible --name "^$1\$" 2>"$tmp/xdotool.err")
    grep -q 'X Error' "$tmp/xdotool.err" || break
    sleep 0.05
  done
  printf '%s\n' "$ids" | head -n1
}

# shoot FILE_NAME NAME: a picture of the window titled NAME, cut from the screen.
shoot() {
  local id
  id=$(x_window "$2")
  [ -n "$id" ] || { fail "no X window titled $2 to photograph"; return; }
  local geometry
  geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                       /Width:/ {w=$NF} /Height:/ {h=$NF} END {print w "x" h "+" x "+" y}')
  import -window root -crop "$geometry" +repage "$artifacts/$1.png" && echo "screenshot: $artifacts/$1.png"
}

# point_at NAME: the pointer over the middle of the window titled NAME, so keys reach it.
point_at() {
  local id
  id=$(x_window "$1")
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.2
}

# key_to NAME KEY: presses KEY in the window titled NAME.
key_to() {
  point_at "$1" || { fail "no window $1 for the key $2"; return 1; }
  xdotool key "$2"
}

# click_button TEXT: clicks the button of the last probe report whose text is TEXT.
click_button() {
  local line
  line=$(fact button | awk -v text="$1" '{ t = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", t) } t == text { print; exit }')
  [ -n "$line" ] || { fail "no button $1"; return 1; }
  set -- $line
  xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2))
  sleep 0.2
  xdotool click 1
}

# wait_gone KIND NAME SECONDS: waits until the window or box is gone.
wait_gone() {
  local i
  for ((i = 0; i < $3 * 4; i++)); do
    probe_out "$1" "$2" || return 0
    sleep 0.25
  done
  return 1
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
