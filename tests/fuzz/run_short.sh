#!/bin/bash
# run_short.sh -- builds the module fuzz targets in a scratch folder, replays every regression
# fixture through both, then fuzzes each for a short while. Fails on any crash, leak, timeout or
# out-of-memory. The work of one input is bounded by the targets themselves, so the run stays
# short on a small, loaded machine.
#   run_short.sh [SECONDS]   (default 60, half for each target)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
seconds="${1:-60}"
scratch="$(mktemp -d /tmp/fuzz_short.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

bash "$here/build.sh" "$scratch"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in fuzz_load fuzz_play; do
    "$scratch/$target" -runs=0 -timeout=10 "$here"/regressions/*
    mkdir -p "$scratch/corpus_$target"
    "$scratch/$target" -max_total_time=$((seconds / 2)) -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -artifact_prefix="$scratch/" "$scratch/corpus_$target" "$here/corpus"
done
echo "fuzz: clean for ${seconds} s"
