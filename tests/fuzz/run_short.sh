#!/bin/bash
# run_short.sh -- builds the module fuzz target with clang (outside the CMake tree) in a scratch
# folder, replays every regression fixture, then fuzzes for a short while. Fails on any crash.
#   run_short.sh [SECONDS]   (default 60)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
scratch="$(mktemp -d /tmp/fuzz_module.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

sources=()
for f in "$root"/player/*.cpp; do
    case "$(basename "$f")" in playback.cpp) ;; *) sources+=("$f") ;; esac
done
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$root" "$here/fuzz_module.cpp" "${sources[@]}" -o "$scratch/fuzz_module"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if compgen -G "$here/regressions/*" > /dev/null; then
    "$scratch/fuzz_module" -runs=0 "$here"/regressions/*
fi
mkdir -p "$scratch/corpus"
cp "$here"/corpus/* "$scratch/corpus/" 2>/dev/null || true
"$scratch/fuzz_module" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$scratch/" "$scratch/corpus" "$here/corpus"
echo "fuzz: clean for ${seconds} s"
