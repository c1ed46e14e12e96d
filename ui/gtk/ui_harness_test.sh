#!/usr/bin/env bash
# The GUI test scripts' own harness, driven with a program that never opens a window: the test
# fails within its own wait, naming the window it waited for, and fails too when stopped by SIGTERM
# or SIGINT or by its own time bound; in every case, with or without the window manager, it leaves
# no temporary folder and no process behind.
# Usage: ui_harness_test.sh
set -uo pipefail
here=$(dirname "$(realpath "$0")")
for tool in Xvfb xdotool xwininfo xprop import convert compare; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
have_wm=yes
command -v xfwm4 >/dev/null 2>&1 && command -v dbus-run-session >/dev/null 2>&1 || have_wm=

work=$(mktemp -d "${TMPDIR:-/tmp}/morvale-harness-XXXXXX")
case_pid=
stop_case() {
  if [ -n "$case_pid" ]; then
    kill -KILL -- "-$case_pid" 2>/dev/null
    wait "$case_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop_case EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# Each case runs as a job of its own, in its own process group, with SIGINT not ignored.
set -m

# The program: notes its PID, then waits ten minutes without a window.
cat >"$work/no-window" <<'PROGRAM'
#!/bin/sh
echo $$ >"$MORVALE_HARNESS_PID_FILE"
exec sleep 600
PROGRAM
chmod +x "$work/no-window"

main_title="消費税率１０％コンバートツール"
failures=0
# Each case is timed from when its program started (the display, and the window manager with
# --wm, are up by then and their start is bounded by waits of its own), and sent its signal then.
# case name | script | option | MORVALE_WAIT_SECONDS | MORVALE_TEST_SECONDS | signal sent once the program
# runs ("-": none) | exit status | what stderr says | at most seconds from the program's start to
# the case's end (above the wait or bound that must end it, below every other: the signal cases
# wait 60 s for their window, the watchdog of all but the last gives 100 s)
while IFS='|' read -r name script option wait_seconds test_seconds signal want_status want_message limit; do
  if [ "$option" = --wm ] && [ -z "$have_wm" ]; then
    echo "skip [$name]: no xfwm4"
    continue
  fi
  scratch="$work/$name"
  mkdir -p "$scratch/tmp"
  start=$(date +%s%N)
  env TMPDIR="$scratch/tmp" MORVALE_HARNESS_PID_FILE="$scratch/program.pid" \
    MORVALE_WAIT_SECONDS="$wait_seconds" MORVALE_TEST_SECONDS="$test_seconds" \
    bash "$here/$script" "$work/no-window" "$scratch/artifacts" ${option:+"$option"} \
    >"$scratch/out" 2>"$scratch/err" &
  case_pid=$!
  # A case that hangs is killed, with all it started: one whose program has not started within
  # 120 s (far beyond any display's start), or has run 5 s past its limit since.
  hung=
  program_started=
  signalled=
  while [ "$(ps -o stat= -p "$case_pid" | cut -c1)" != Z ] && kill -0 "$case_pid" 2>/dev/null; do
    now=$(date +%s%N)
    if [ -z "$program_started" ] && [ -s "$scratch/program.pid" ]; then
      program_started=$now
    fi
    if [ -n "$program_started" ] && [ "$signal" != - ] && [ -z "$signalled" ]; then
      kill "-$signal" "$case_pid"
      signalled=yes
    fi
    if { [ -z "$program_started" ] && [ $(((now - start) / 1000000)) -gt 120000 ]; } ||
      { [ -n "$program_started" ] && [ $(((now - program_started) / 1000000)) -gt $(((limit + 5) * 1000)) ]; }; then
      hung=yes
      kill -KILL -- "-$case_pid"
      break
    fi
    sleep 0.1
  done
  wait "$case_pid"
  status=$?
  elapsed_ms=$((($(date +%s%N) - ${program_started:-$start}) / 1000000))
  # What the case left: its processes still running (all in its process group; one that has ended
  # but whose parent went first is reaped by init) and its temporary folders.
  left_processes=$(ps -e -o pid=,pgid=,stat=,args= | awk -v group="$case_pid" '$2 == group && $3 !~ /^Z/')
  # What a faulty case left is ended here, so that the harness itself leaves nothing either.
  [ -z "$left_processes" ] || kill -KILL -- "-$case_pid" 2>/dev/null
  case_pid=
  left_folders=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1)
  program_pid=$(cat "$scratch/program.pid" 2>/dev/null)
  problems=()
  [ -z "$hung" ] || problems+=("hung: killed")
  [ "$status" -eq "$want_status" ] || problems+=("exit status $status, want $want_status")
  grep -qF -- "$want_message" "$scratch/err" || problems+=("stderr lacks '$want_message'")
  [ "$elapsed_ms" -le $((limit * 1000)) ] || problems+=("took $elapsed_ms ms from the program's start, more than $limit s")
  [ -n "$program_pid" ] || problems+=("the program never started")
  [ -z "$left_processes" ] || problems+=("processes left: $left_processes")
  [ -z "$left_folders" ] || problems+=("folders left: $left_folders")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok [$name]: status $status $elapsed_ms ms after the program's start: $(tail -n 1 "$scratch/err")"
  else
    echo "FAIL [$name]: ${problems[*]}; stderr: $(cat "$scratch/err")"
    failures=$((failures + 1))
  fi
done <<CASES
window test, window never appears|ui_window_test.sh||1|100|-|1|no window titled $main_title appeared within 1 s|30
change run test, window never appears|ui_change_run_test.sh||1|100|-|1|no window titled $main_title appeared within 1 s|30
under the window manager, window never appears|ui_window_test.sh|--wm|1|100|-|1|no window titled $main_title appeared within 1 s|30
stopped by SIGTERM|ui_window_test.sh||60|100|TERM|143|stopped by SIGTERM|30
stopped by SIGINT|ui_window_test.sh||60|100|INT|130|stopped by SIGINT|30
under the window manager, stopped by SIGTERM|ui_window_test.sh|--wm|60|100|TERM|143|stopped by SIGTERM|30
its own time bound runs out|ui_window_test.sh||60|20|-|143|the test ran for more than 20 s|30
CASES
[ "$failures" -eq 0 ]
