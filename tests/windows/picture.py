#!/usr/bin/env python3
# picture.py -- checks a screenshot of the game against its 800 x 600 menu picture.
#   picture.py menu SHOT MENU       the menu is on the screen unscaled: the area of the menu's
#                                   background colour is 800 x 600 and holds the menu's pixels;
#                                   prints its left and top edge
#   picture.py race SHOT MENU X Y   the 800 x 600 area at X, Y shows something else than the menu
#   picture.py race SHOT MENU       the whole screen shows something else than the menu
#   picture.py painted SHOT X Y W H the area is mostly painted (not black): a window's caption
#   picture.py scenery SHOT X Y N PICTURE...
#                                   of the pictures of a standing start in each scenery, the
#                                   800 x 600 area at X, Y is most like the Nth
import sys

import numpy as np
from PIL import Image

W, H = 800, 600


def load(path):
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int16)


def main():
    if sys.argv[1] == "painted":
        x, y, w, h = (int(v) for v in sys.argv[3:7])
        area = load(sys.argv[2])[y:y + h, x:x + w]
        share = np.count_nonzero(np.any(area > 16, axis=2)) / (w * h)
        if share < 0.5:
            sys.exit(f"only {share:.0%} of the {w} x {h} area at ({x}, {y}) is painted")
        print(f"{share:.0%} of the {w} x {h} area at ({x}, {y}) is painted")
        return
    if sys.argv[1] == "scenery":
        x, y, want = (int(v) for v in sys.argv[3:6])
        area = load(sys.argv[2])[y:y + H, x:x + W]
        # The traffic and the animated signs move, the road and the scenery stand still.
        alike = [np.count_nonzero(np.all(np.abs(area - load(p)) <= 8, axis=2)) / (W * H)
                 for p in sys.argv[6:]]
        print("alike:", " ".join(f"{a:.0%}" for a in alike))
        best = int(np.argmax(alike)) + 1
        if best != want or alike[best - 1] < 0.5:
            sys.exit(f"the race is most like scenery {best} ({alike[best - 1]:.0%}), not {want}")
        return
    check, shot, menu = sys.argv[1], load(sys.argv[2]), load(sys.argv[3])
    if menu.shape != (H, W, 3):
        sys.exit(f"the menu picture is {menu.shape[1]} x {menu.shape[0]}")
    background = menu[500, 700]
    if check == "menu":
        ys, xs = np.nonzero(np.all(shot == background, axis=2))
        if len(xs) == 0:
            sys.exit("no pixel of the menu's background colour on the screen")
        x, y = int(xs.min()), int(ys.min())
        w, h = int(xs.max()) + 1 - x, int(ys.max()) + 1 - y
        if (w, h) != (W, H):
            sys.exit(f"the menu's background covers {w} x {h} at ({x}, {y}), not 800 x 600")
        area = shot[y:y + H, x:x + W]
        wrong = int(np.count_nonzero(np.any(np.abs(area - menu) > 8, axis=2)))
        # The same GL driver draws both: all but stray pixels are equal.
        if wrong > W * H // 1000:
            sys.exit(f"{wrong} pixels of the 800 x 600 area at ({x}, {y}) differ from the menu")
        print(x, y)
    elif check == "race":
        if len(sys.argv) > 5:
            x, y = int(sys.argv[4]), int(sys.argv[5])
            shot = shot[y:y + H, x:x + W]
        share = np.count_nonzero(np.all(shot == background, axis=2)) / shot[:, :, 0].size
        if share > 0.2:
            sys.exit(f"{share:.0%} of the picture is the menu's background colour")
        print(f"{share:.1%} of the menu's background colour")
    else:
        sys.exit(f"unknown check {check}")


main()
