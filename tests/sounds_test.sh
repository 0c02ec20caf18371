#!/bin/bash
# sounds_test.sh -- the committed sound effects are exactly what their generator writes, so the
# generator stays the source of the sounds. Arguments: build folder, source folder.
set -u
src=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$src/tools/sounds/make_sounds.py" "$out" >/dev/null || { echo "FAIL: generator"; exit 1; }
status=0
for name in engine.wav skid.wav offroad.wav; do
    cmp -s "$out/$name" "$src/assets/$name" || { echo "FAIL: assets/$name differs from the generator's"; status=1; }
done
exit $status
