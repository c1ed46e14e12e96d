#!/usr/bin/env bash
# Runs the INI fuzz target that the fuzz preset builds for about SECONDS seconds (default 60), in
# two passes, and prints what each did:
#  1. long inputs, on one core: the 1 MB-line seeds, each whole and once (a corpus folder would
#     cut them to -max_len), then a twentieth of the time (at least 5 s) of fuzzing the committed
#     seeds with kLongLine's 1 MB line allowed (MORVALE_FUZZ_LONG_LINES);
#  2. the main pass: inputs of at most 4096 bytes, one libFuzzer job per core (-jobs, sharing the
#     working copy build/fuzz/corpus of the committed seeds, which keeps what they find).
# For each pass: executions in total, per second in total and per second per core, and the
# coverage reached (edges, features, corpus size). Exits non-zero when a promise broke or a
# sanitizer fired; the input is left in build/fuzz/ (artifacts) and the job logs in
# build/fuzz/logs/.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
seconds=${1:-60}
cores=${FUZZ_CORES:-$(nproc)}
fuzzer=$root/build/fuzz/drills/fuzz/ini_fuzz
work=$root/build/fuzz/corpus
long_work=$root/build/fuzz/long-corpus
long=$root/build/fuzz/long-line-seeds
logs=$root/build/fuzz/logs
long_seconds=$((seconds / 20 > 5 ? seconds / 20 : 5))
# A smaller quarantine: one job per core must fit in memory.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32:malloc_context_size=10}

mkdir -p "$work" "$long_work" "$long" "$logs"
rm -f "$logs"/*.log
cp -n drills/fuzz/corpus/* "$work"/
cp -n drills/fuzz/corpus/* "$long_work"/
drills/fuzz/long_line_seeds.sh "$long"

# Seconds of processor time (user and system) that this script's finished children have used,
# into $cpu_now (times must run in this shell, not in a subshell of its own).
children_cpu() {
  times >"$logs/times"
  cpu_now=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
                           printf "%.1f", t }' "$logs/times")
}

# Prints one pass's figures from libFuzzer's final statistics in the logs given; `cpu` is the
# processor time the pass used, which gives executions per second of one core's time even on a
# machine that other work shares.
summarise() {
  local name=$1 elapsed=$2 jobs=$3 cpu=$4
  shift 4
  awk -v name="$name" -v elapsed="$elapsed" -v jobs="$jobs" -v cpu="$cpu" '
    /stat::number_of_executed_units:/ { runs += $2 }
    /DONE +cov:/ { for (i = 1; i <= NF; i++) { if ($i == "cov:" && $(i+1) > cov) cov = $(i+1);
                                                 if ($i == "ft:" && $(i+1) > ft) ft = $(i+1);
                                                 if ($i == "corp:") { split($(i+1), c, "/");
                                                                      if (c[1] > corp) corp = c[1] } } }
    END { total = elapsed > 0 ? runs / elapsed : 0
          printf "fuzz %s: %d executions in %d s on %d core(s): %.0f exec/s in total, %.0f exec/s per core (%.0f per second of processor time, %.0f s used); coverage: %d edges, %d features, %d inputs in the corpus\n",
                 name, runs, elapsed, jobs, total, total / jobs, (cpu > 0 ? runs / cpu : 0), cpu, cov, ft, corp }' "$@"
}

# Fails when a log shows a broken promise, a sanitizer report, a crash, a time-out or a leak.
check_logs() {
  if grep -lE 'broken promise|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error|SUMMARY: ' "$@"; then
    echo "fuzz: a run failed; see the log(s) above and the artifacts in build/fuzz/" >&2
    return 1
  fi
}

# Pass 1: long inputs.
"$fuzzer" -rss_limit_mb=4096 -artifact_prefix="$root/build/fuzz/" "$long"/* >"$logs/long-seeds.log" 2>&1 ||
  { cat "$logs/long-seeds.log" >&2; exit 1; }
start=$SECONDS
children_cpu
cpu_before=$cpu_now
MORVALE_FUZZ_LONG_LINES=1 "$fuzzer" -max_total_time="$long_seconds" -max_len=8192 -timeout=30 \
  -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" "$long_work" \
  >"$logs/long.log" 2>&1 || { tail -40 "$logs/long.log" >&2; exit 1; }
check_logs "$logs/long-seeds.log" "$logs/long.log"
children_cpu
summarise "long inputs" $((SECONDS - start)) 1 "$(awk -v a="$cpu_before" -v b="$cpu_now" 'BEGIN { print b - a }')" \
  "$logs/long.log"

# Pass 2: the main pass, a job per core. libFuzzer writes each job's log to fuzz-N.log in the
# current folder.
start=$SECONDS
children_cpu
cpu_before=$cpu_now
status=0
(cd "$logs" && "$fuzzer" -jobs="$cores" -workers="$cores" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$root/build/fuzz/" \
  "$work" >"$logs/main.log" 2>&1) || status=$?
check_logs "$logs"/fuzz-*.log "$logs/main.log" || exit 1
if [ "$status" -ne 0 ]; then
  echo "fuzz: the main pass exited with $status (build/fuzz/logs/main.log)" >&2
  exit "$status"
fi
children_cpu
summarise "main pass" $((SECONDS - start)) "$cores" \
  "$(awk -v a="$cpu_before" -v b="$cpu_now" 'BEGIN { print b - a }')" "$logs"/fuzz-*.log
