#!/bin/bash
# contactsheet_test.sh -- the contact sheet tool draws the built-in pictures through the engine:
# mid-grey where nothing is drawn, the sky blue over pink, a red car in each of the 13 pose
# cells, and the poses to the right the mirror images of those to the left. Arguments: build folder, source folder.
set -u
build=$1
py=/usr/bin/python3
[ -x "$py" ] || py=python3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
SDL_VIDEODRIVER=offscreen "$build/tools/contactsheet" "$out/sheet.png" >/dev/null ||
    { echo "FAIL: contactsheet did not run"; exit 1; }
"$py" - "$out/sheet.png" <<'PY'
import sys
from PIL import Image

img = Image.open(sys.argv[1]).convert("RGB")
fails = []
if img.size != (2260, 1480):
    fails.append("size %s" % (img.size,))
else:
    px = img.load()
    if px[5, 5] != (128, 128, 128) and max(abs(c - 128) for c in px[5, 5]) > 1:
        fails.append("background at (5, 5) is %s, not mid-grey" % (px[5, 5],))
    # the sky sprite: 266 x 200 at (1010, 820); pink just below the horizon (its last rows
    # deepen to the top colour again)
    top, bottom = px[1140, 825], px[1140, 968]
    if not top[2] > top[0] + 60:
        fails.append("sky top %s is not blue" % (top,))
    if not bottom[0] > bottom[2] + 20:
        fails.append("sky bottom %s is not pink" % (bottom,))
    # the car poses: 170 x 170 cells from (20, 1080)
    def cell(pose):
        x0 = 20 + pose * 170
        return [[px[x0 + x, 1080 + y] for x in range(170)] for y in range(170)]
    for pose in range(13):
        red = sum(1 for row in cell(pose) for r, g, b in row if r > 150 and g < 90 and b < 90)
        if red < 1000:
            fails.append("pose %d shows %d red pixels" % (pose, red))
    # poses 7..12 are frames 6..1 mirrored: pose 13 - k is the mirror image of pose k (the
    # turned frames are lopsided, so a missing mirror shows)
    for k in (1, 3):
        left, right = cell(k), cell(13 - k)
        off = sum(1 for y in range(170) for x in range(170)
                  if max(abs(a - b) for a, b in zip(left[y][x], right[y][169 - x])) > 40)
        if off > 170 * 170 // 50:
            fails.append("pose %d is not pose %d mirrored (%d pixels differ)" % (13 - k, k, off))
for f in fails:
    print("FAIL:", f)
sys.exit(1 if fails else 0)
PY
