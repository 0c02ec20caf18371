#!/usr/bin/python3
# preview.py -- shows pictures of assets/ as the game keys them: black cut out, on mid-grey
#
#   tools/art/preview.py OUT.png NAME [NAME...] [--scale N]
import os
import sys

from PIL import Image

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def keyed(name, scale):
    img = Image.open(os.path.join(ROOT, "assets", name + ".bmp")).convert("RGB")
    grey = Image.new("RGB", img.size, (128, 128, 128))
    mask = Image.new("L", img.size)
    mask.putdata([0 if p == (0, 0, 0) else 255 for p in img.getdata()])
    grey.paste(img, (0, 0), mask)
    return grey.resize((img.size[0] * scale, img.size[1] * scale), Image.Resampling.NEAREST)


def main(argv):
    scale = 1
    if "--scale" in argv:
        i = argv.index("--scale")
        scale = int(argv[i + 1])
        del argv[i:i + 2]
    out, names = argv[0], argv[1:]
    tiles = [keyed(n, scale) for n in names]
    w = sum(t.size[0] for t in tiles) + 8 * (len(tiles) + 1)
    h = max(t.size[1] for t in tiles) + 16
    sheet = Image.new("RGB", (w, h), (96, 96, 104))
    x = 8
    for t in tiles:
        sheet.paste(t, (x, 8))
        x += t.size[0] + 8
    sheet.save(out)


if __name__ == "__main__":
    main(sys.argv[1:])
