#!/usr/bin/env bash
# Runs the INI fuzz target that the fuzz preset builds for SECONDS seconds (default 60): first the
# 1 MB-line seeds, each whole and once (a corpus folder would cut them to -max_len), then libFuzzer
# over a working copy of the committed seeds in build/fuzz/corpus, which keeps what it finds.
# Exits non-zero when a promise broke or a sanitizer fired; the input is left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
fuzzer=build/fuzz/drills/fuzz/ini_fuzz
work=build/fuzz/corpus
long=build/fuzz/long-line-seeds

mkdir -p "$work" "$long"
cp -n drills/fuzz/corpus/* "$work"/
drills/fuzz/long_line_seeds.sh "$long"
"$fuzzer" -rss_limit_mb=4096 -artifact_prefix=build/fuzz/ "$long"/*
"$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/ "$work"
