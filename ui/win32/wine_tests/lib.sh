# Shared by the GUI tests of Morvale.exe under wine, on top of the project's one shell-test library
# (testing/script_test_lib.sh: reporting, bounded waits, clean-up, the test's own time bound, the
# display): the wine prefix (the test run's, or one of the test's own), a temporary installation
# folder, the program started and ended, its windows found, read (probe.exe), driven (xdotool) and
# photographed. Every test sources this, sets `exe` and `probe` from its arguments, and ends with
# `finish`. The checks of the built program's files (pe_header_test.sh, package_test.sh) use only
# the reporting and make_tmp.
# shellcheck shell=bash
set -uo pipefail

lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source_dir=$(cd "$lib_dir/../../.." && pwd)
# shellcheck source=testing/script_test_lib.sh
. "$source_dir/testing/script_test_lib.sh"
# shellcheck disable=SC2034  # used by the tests that source this
main_title=消費税率１０％コンバートツール

# After a failure, the program's own output.
report_on_failure() {
  [ -f "$tmp/program.log" ] && sed 's/^/program: /' "$tmp/program.log"
}

# Checks the tools, makes the test's temp folder and display, and the prefix. $1, $2: Morvale.exe
# and probe.exe; $3: where screenshots go unless MORVALE_ARTIFACTS says (default: beside the exe).
setup() {
  exe=$1
  probe=$2
  require_tools wine wineserver Xvfb xdotool xwininfo import convert compare timeout
  [ -f "$exe" ] || skip "no $exe: build the windows preset first"
  make_tmp wine-gui
  start_watchdog
  artifacts=${MORVALE_ARTIFACTS:-${3:-$(cd "$(dirname "$exe")" && pwd)/artifacts}}
  mkdir -p "$artifacts"
  start_display 1280x1024
  use_prefix
}

# The test run's prefix when WINEPREFIX names one (its server already runs for the run);
# otherwise one of the test's own, with its server, ended with it.
use_prefix() {
  # shellcheck source=scripts/wine-env
  . "$source_dir/scripts/wine-env"
  if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    # wineserver leaves its socket folder under TMPDIR: keep it in ours. (With the test run's prefix,
    # TMPDIR is the run's, where that prefix's wineserver looks.)
    export TMPDIR=$tmp/wine-tmp
    mkdir -p "$TMPDIR"
    export WINEPREFIX=$tmp/prefix
    at_exit "WINEPREFIX='$WINEPREFIX' wineserver -k; WINEPREFIX='$WINEPREFIX' wineserver -w"
    "$source_dir/scripts/wine-prefix" --serve "$WINEPREFIX" >/dev/null || fail_now "no wine prefix could be made"
  fi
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
  at_exit "kill $program_pid"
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
# ended first (unless COMMAND waits for just that); after MORVALE_WAIT_SECONDS the test fails,
# naming WHAT, and ends.
wait_until() {
  local what=$1 started=$SECONDS until_ms
  until_ms=$(deadline "$MORVALE_WAIT_SECONDS")
  shift
  until "$@"; do
    if [ "$1" != program_ended ] && ! program_running && [ -n "${exit_status:-}" ]; then
      echo "wait: no $what: the program ended (exit status $exit_status) after $((SECONDS - started)) s" >&2
      return 1
    fi
    before "$until_ms" || fail_now "no $what within $((SECONDS - started)) s"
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

# An X tool, ended at the test's deadline: some wait for a click on a missing window (xwininfo -id "").
x() { timeout "$(time_left)" "$@"; }

# x_window NAME: the X window of the visible wine window titled NAME (empty when there is none).
x_window() {
  find_x_windows --name "^$1\$"
  printf '%s\n' "$FOUND" | head -n1
}

# x_geometry ID: the X window's place on the screen as "WIDTHxHEIGHT+X+Y" (empty when it is gone).
x_geometry() {
  x xwininfo -id "$1" 2>/dev/null |
    awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF}
         /Height:/ {h=$NF} END { if (w != "") print w "x" h "+" x "+" y }'
}

# shoot FILE_NAME NAME: a picture of the window titled NAME, cut from the screen once it is drawn.
shoot() {
  local id geometry
  id=$(x_window "$2")
  [ -n "$id" ] || { fail "no X window titled $2 to photograph"; return; }
  geometry=$(x_geometry "$id")
  [ -n "$geometry" ] || { fail "the X window titled $2 went before its picture"; return; }
  drawn_picture "$geometry" "$artifacts/$1.png" "the window titled $2" &&
    echo "screenshot: $artifacts/$1.png"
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
