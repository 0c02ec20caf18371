#!/bin/bash
# build.sh -- builds the two module fuzz targets with clang, outside the CMake tree, into a
# folder: fuzz_load (the loader) and fuzz_play (the sequencer and the mixer).
#   build.sh OUT_DIR
# The mixer and the song's block conversion (song.cpp) run per-sample loops whose comparisons
# are of positions, not of input bytes: they are built with edge counters only, without
# comparison tracing, which would otherwise take most of the time of every run.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
out="$1"
mkdir -p "$out/obj"

common=(-std=c++20 -O2 -g -fno-omit-frame-pointer -fsanitize=address,undefined
        -fno-sanitize-recover=all -I"$root")
traced=(-fsanitize=fuzzer-no-link)
untraced=(-fsanitize-coverage=inline-8bit-counters,pc-table)

objects=()
pids=()
compile() { # SOURCE FLAGS...
    local src=$1 obj
    shift
    obj="$out/obj/$(basename "${src%.cpp}").o"
    clang++ "${common[@]}" "$@" -c "$src" -o "$obj" &
    pids+=($!)
    objects+=("$obj")
}
for f in "$root"/player/*.cpp; do
    case "$(basename "$f")" in
    playback.cpp) ;; # the mixer thread and the wave output are not fuzzed
    mixer*.cpp | song.cpp) compile "$f" "${untraced[@]}" ;;
    *) compile "$f" "${traced[@]}" ;;
    esac
done
compile "$root/tests/helpers/mix_voices.cpp" "${untraced[@]}"
compile "$here/fuzz_input.cpp" "${traced[@]}"
compile "$here/fuzz_load.cpp" "${traced[@]}"
compile "$here/fuzz_play.cpp" "${traced[@]}"
for pid in "${pids[@]}"; do wait "$pid"; done
player=()
for o in "${objects[@]}"; do
    case "$(basename "$o")" in fuzz_load.o | fuzz_play.o) ;; *) player+=("$o") ;; esac
done
for target in fuzz_load fuzz_play; do
    clang++ "${common[@]}" -fsanitize=fuzzer "$out/obj/$target.o" "${player[@]}" -o "$out/$target"
done

