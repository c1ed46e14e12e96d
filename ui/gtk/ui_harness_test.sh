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
# case name | script | option | UI_WAIT_SECONDS | UI_TEST_SECONDS | signal sent after 2 s ("-":
# none) | exit status | what stderr says | at most seconds (below the 30 s waits of the signal
# cases, far below a hang; generous for a loaded machine)
while IFS='|' read -r name script option wait_seconds test_seconds signal want_status want_message limit; do
  if [ "$option" = --wm ] && [ -z "$have_wm" ]; then
    echo "skip [$name]: no xfwm4"
    continue
  fi
  scratch="$work/$name"
  mkdir -p "$scratch/tmp"
  start=$(date +%s%N)
  env TMPDIR="$scratch/tmp" MORVALE_HARNESS_PID_FILE="$scratch/program.pid" \
    UI_WAIT_SECONDS="$wait_seconds" UI_TEST_SECONDS="$test_seconds" \
    bash "$here/$script" "$work/no-window" "$scratch/artifacts" ${option:+"$option"} \
    >"$scratch/out" 2>"$scratch/err" &
  case_pid=$!
  if [ "$signal" != - ]; then
    sleep 2
    kill "-$signal" "$case_pid"
  fi
  # A case that hangs is killed, with all it started, 5 s after its limit.
  hung=
  until [ "$(ps -o stat= -p "$case_pid" | cut -c1)" = Z ] || ! kill -0 "$case_pid" 2>/dev/null; do
    if [ $((($(date +%s%N) - start) / 1000000)) -gt $(((limit + 5) * 1000)) ]; then
      hung=yes
      kill -KILL -- "-$case_pid"
      break
    fi
    sleep 0.1
  done
  wait "$case_pid"
  status=$?
  elapsed_ms=$((($(date +%s%N) - start) / 1000000))
  # What the case left: its processes still running (all in its process group; one that has ended
  # but whose parent went first is reaped by init) and its temporary folders.
  left_processes=$(ps -e -o pid=,pgid=,stat=,args= | awk -v group="$case_pid" '$2 == group && $3 !~ /^Z/')
  case_pid=
  left_folders=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1)
  program_pid=$(cat "$scratch/program.pid" 2>/dev/null)
  problems=()
  [ -z "$hung" ] || problems+=("hung: killed after $((limit + 5)) s")
  [ "$status" -eq "$want_status" ] || problems+=("exit status $status, want $want_status")
  grep -qF -- "$want_message" "$scratch/err" || problems+=("stderr lacks '$want_message'")
  [ "$elapsed_ms" -le $((limit * 1000)) ] || problems+=("took $elapsed_ms ms, more than $limit s")
  [ -n "$program_pid" ] || problems+=("the program never started")
  [ -z "$left_processes" ] || problems+=("processes left: $left_processes")
  [ -z "$left_folders" ] || problems+=("folders left: $left_folders")
  if [ ${#problems[@]} -eq 0 ]; then
    echo "ok [$name]: status $status after $elapsed_ms ms: $(tail -n 1 "$scratch/err")"
  else
    echo "FAIL [$name]: ${problems[*]}; stderr: $(cat "$scratch/err")"
    failures=$((failures + 1))
  fi
done <<CASES
window test, window never appears|ui_window_test.sh||1|100|-|1|no window titled $main_title appeared within 1 s|20
change run test, window never appears|ui_change_run_test.sh||1|100|-|1|no window titled $main_title appeared within 1 s|20
under the window manager, window never appears|ui_window_test.sh|--wm|1|100|-|1|no window titled $main_title appeared within 1 s|20
stopped by SIGTERM|ui_window_test.sh||30|100|TERM|143|stopped by SIGTERM|20
stopped by SIGINT|ui_window_test.sh||30|100|INT|130|stopped by SIGINT|20
under the window manager, stopped by SIGTERM|ui_window_test.sh|--wm|30|100|TERM|143|stopped by SIGTERM|20
its own time bound runs out|ui_window_test.sh||30|3|-|143|the test ran for more than 3 s|20
CASES
[ "$failures" -eq 0 ]
