#!/bin/bash
# art_test.sh -- the committed pictures and icons are exactly what tools/art/build.py makes from
# the drawings (so the drawings stay the source of the art and the build stays deterministic),
# and the reduction to the BMP formats keeps black for the transparent pixels alone.
# Arguments: build folder, source folder. Needs rsvg-convert (librsvg2-bin), python3-pil and
# fonts-dejavu-core.
set -u
src=$2
py=/usr/bin/python3
[ -x "$py" ] || py=python3
command -v rsvg-convert >/dev/null || { echo "FAIL: rsvg-convert missing (librsvg2-bin)"; exit 1; }
"$py" -c "import PIL" 2>/dev/null || { echo "FAIL: $py has no PIL (python3-pil)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
TMPDIR=$out "$py" "$src/tools/art/test_picture.py" 2>&1 | tail -3
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "FAIL: reduction checks"; status=1; }
"$py" "$src/tools/art/build.py" --out "$out/art" >/dev/null || { echo "FAIL: build.py"; exit 1; }
count=0
for f in "$out"/art/*.bmp; do
    name=$(basename "$f")
    cmp -s "$f" "$src/assets/$name" || { echo "FAIL: assets/$name differs from what build.py makes"; status=1; }
    count=$((count + 1))
done
[ "$count" -eq 21 ] || { echo "FAIL: build.py made $count pictures, not 21"; status=1; }
for f in "$out"/art/icons/*; do
    name=$(basename "$f")
    cmp -s "$f" "$src/install/icons/$name" || { echo "FAIL: install/icons/$name differs from what build.py makes"; status=1; }
done
[ $status -eq 0 ] && echo "pictures and icons match their drawings"
exit $status
