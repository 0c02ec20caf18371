#!/bin/bash
# run_long.sh -- a long fuzz run of both module targets on N workers (half on each target),
# then a summary per target: executions, executions a second per worker, the coverage of the
# corpus reached, and every input that crashed, leaked, timed out or ran out of memory.
#   run_long.sh WORKERS MINUTES [OUT_DIR]   (default out: /tmp/fuzz_long)
# The corpora stay in OUT_DIR/corpus_TARGET, so a later run goes on from them; anything found
# is in OUT_DIR/artifacts and belongs in tests/fuzz/regressions once mended. Exits 1 when
# anything was found.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
workers="${1:?usage: run_long.sh WORKERS MINUTES [OUT_DIR]}"
minutes="${2:?usage: run_long.sh WORKERS MINUTES [OUT_DIR]}"
out="${3:-/tmp/fuzz_long}"
case "$workers$minutes" in *[!0-9]*) echo "run_long.sh: WORKERS and MINUTES are whole numbers" >&2; exit 2 ;; esac
[ "$workers" -ge 2 ] || { echo "run_long.sh: at least 2 workers, one a target" >&2; exit 2; }

bash "$here/build.sh" "$out/bin"
mkdir -p "$out/artifacts"
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
seconds=$((minutes * 60))
share=(fuzz_load $((workers - workers / 2)) fuzz_play $((workers / 2)))
pids=()
for i in 0 2; do
    target=${share[i]} n=${share[i + 1]}
    mkdir -p "$out/corpus_$target" "$out/logs_$target"
    rm -f "$out/logs_$target"/*.log
    # Each job is a worker of its own that runs for the whole time, sharing the corpus.
    (cd "$out/logs_$target" &&
        "$out/bin/$target" -jobs="$n" -workers="$n" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
            -artifact_prefix="$out/artifacts/${target}_" "$out/corpus_$target" "$here/corpus" \
            > "$out/logs_$target/main.txt" 2>&1) &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

found=0
for i in 0 2; do
    target=${share[i]} n=${share[i + 1]}
    runs=0
    for log in "$out/logs_$target"/fuzz-*.log; do
        r=$(sed -n 's/^Done \([0-9]*\) runs in .*/\1/p' "$log" | tail -1)
        [ -n "$r" ] || { echo "$target: $(basename "$log") did not finish"; found=1; }
        runs=$((runs + ${r:-0}))
    done
    cov=$("$out/bin/$target" -runs=0 "$out/corpus_$target" 2>&1 |
        sed -n 's/.*INITED cov: \([0-9]*\) ft: \([0-9]*\) corp: \([0-9]*\).*/\1 edges, \2 features, \3 inputs/p')
    echo "$target: $n workers, $minutes min: $runs executions," \
        "$((runs / seconds / n)) a second a worker; corpus coverage $cov"
done
if compgen -G "$out/artifacts/*" > /dev/null; then
    echo "found:"
    ls -l "$out/artifacts"
    found=1
fi
exit "$found"
