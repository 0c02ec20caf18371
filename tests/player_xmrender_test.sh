#!/bin/bash
# player_xmrender_test.sh -- xmrender end to end: a 4-channel module renders to a WAV of the
# asked length, the trace has one line of 24 fields per channel per tick step, and the WAV is
# the same bytes with and without the trace.
#   player_xmrender_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
src="$2"
tool="$build/tools/xmrender"
module="$src/tests/fuzz/corpus/fourchan.xm"
work="$(mktemp -d /tmp/xmrender_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT

"$tool" "$module" "$work/plain.wav" --seconds 2 2> "$work/out1.txt"
"$tool" "$module" "$work/traced.wav" --seconds 2 --trace "$work/trace.txt" 2> "$work/out2.txt"
cmp "$work/plain.wav" "$work/traced.wav"
# 2 s at 48 kHz: 96000 frames of 4 bytes after the 44-byte header
size=$(stat -c %s "$work/plain.wav")
[ "$size" -eq $((44 + 96000 * 4)) ] || { echo "WAV is $size bytes"; exit 1; }
grep -q '^96000 frames rendered' "$work/out1.txt"

python3 - "$work/trace.txt" <<'PY'
import sys
lines = [l.split() for l in open(sys.argv[1])]
assert lines, "empty trace"
assert all(len(f) == 24 for f in lines), "a line without 24 fields"
steps = {}
for f in lines:
    steps.setdefault(int(f[0]), []).append(int(f[4]))
# one line per channel per tick step, channels in order, steps counted from 0
assert sorted(steps) == list(range(len(steps))), "tick steps not counted from 0"
assert all(chs == [0, 1, 2, 3] for chs in steps.values()), "not 4 channels in order"
# whole blocks are rendered: 94 blocks of 1024 frames reach frame 96256, in which 101 ticks
# of 960 frames start
assert len(steps) == 101, len(steps)
PY

# played once, the song ends after its 3 orders of 16 rows at speed 6: 288 ticks of 960 frames
"$tool" "$module" "$work/once.wav" 2> "$work/out3.txt"
grep -q '^276480 frames rendered' "$work/out3.txt" || { cat "$work/out3.txt"; exit 1; }
echo "xmrender: WAV, trace and play-once length as expected"
