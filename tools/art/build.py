#!/usr/bin/python3
# build.py -- makes the game's 21 pictures in assets/ and the icons in install/icons/
#
#   tools/art/build.py                  rebuild everything
#   tools/art/build.py car dial icons   rebuild only the named pictures (file names without
#                                       .bmp) or the icons
#   tools/art/build.py --out DIR        write into DIR (pictures) and DIR/icons instead
#
# Needs rsvg-convert (librsvg2-bin), Python 3 with PIL (python3-pil) and DejaVu Sans Bold
# (fonts-dejavu-core), all Debian packages. The drawings are the SVG files in tools/art/svg/ and
# the drawings that car.py, gauge.py and scenery.py write; font.py renders the font sheet.
# The same sources always give the same bytes: nothing here stamps a time or picks at random
# without a fixed seed, and the colour quantiser does not dither.
import os
import shutil
import struct
import subprocess
import sys

from PIL import ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import car      # noqa: E402
import font     # noqa: E402
import gauge    # noqa: E402
import picture  # noqa: E402
import scenery  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
ICONS = os.path.join(ROOT, "install", "icons")


def svg_file(name, word=None):
    with open(os.path.join(HERE, "svg", name), encoding="utf-8") as f:
        text = f.read()
    if word is not None:
        size = 70  # the gantry's font size
        half = ImageFont.truetype(font.FONT_FILE, size).getlength(word) / 2
        text = text.replace("@WORD@", word).replace("@X@", "%.2f" % -half)
    return text


def mirrored(svg_text, width):
    """The same drawing mirrored left to right (wraps the body of the <svg> in a transform)."""
    head_end = svg_text.index(">", svg_text.index("<svg")) + 1
    tail = svg_text.rindex("</svg>")
    return (svg_text[:head_end] + '<g transform="translate(%d,0) scale(-1,1)">' % width +
            svg_text[head_end:tail] + "</g>" + svg_text[tail:])


# name: (width, height, bits per pixel, drawing)
PICTURES = {
    "post":           (64, 64, 8, lambda: svg_file("post.svg")),
    "chevron_right":  (128, 128, 8, lambda: svg_file("chevron.svg")),
    "chevron_left":   (128, 128, 8, lambda: mirrored(svg_file("chevron.svg"), 128)),
    "keep_right":     (64, 64, 8, lambda: svg_file("keep.svg")),
    "keep_left":      (64, 64, 8, lambda: mirrored(svg_file("keep.svg"), 64)),
    "sky":            (128, 128, 8, lambda: svg_file("sky.svg")),
    "tree_country1":  (256, 256, 8, scenery.tree_country1),
    "tree_country2":  (256, 256, 8, scenery.tree_country2),
    "tree_forest1":   (256, 256, 8, scenery.tree_forest1),
    "tree_forest2":   (256, 256, 8, scenery.tree_forest2),
    "tree_mountain1": (256, 256, 8, scenery.tree_mountain1),
    "tree_mountain2": (256, 256, 8, scenery.tree_mountain2),
    "ground_grass":   (256, 256, 4, scenery.ground_grass),
    "ground_reeds":   (256, 256, 4, scenery.ground_reeds),
    "ground_rock":    (256, 256, 4, scenery.ground_rock),
    "gantry_start":   (256, 256, 8, lambda: svg_file("gantry.svg", "START")),
    "gantry_goal":    (256, 256, 8, lambda: svg_file("gantry.svg", "GOAL")),
    "font":           (608, 141, 24, None),
    "car":            (896, 128, 8, car.strip_svg),
    "needle":         (128, 128, 24, lambda: svg_file("needle.svg")),
    "dial":           (256, 256, 8, gauge.dial_svg),
}


def build_picture(name, folder):
    width, height, bits, drawing = PICTURES[name]
    path = os.path.join(folder, name + ".bmp")
    if name == "font":
        picture.write_bmp(path, width, height, 24, rgb=font.sheet())
        return path
    img = picture.rasterise(drawing(), width, height)
    if bits == 24:
        picture.save_truecolour(path, img)
    else:
        # the sky fills the screen and has no transparent pixel at all
        picture.save_paletted(path, img, bits, border=(name != "sky"),
                              cell=car.FRAME_SIZE if name == "car" else None)
    return path


def build_icons(folder):
    os.makedirs(folder, exist_ok=True)
    svg_path = os.path.join(folder, "frostrally.svg")
    with open(svg_path, "w", encoding="utf-8") as f:
        f.write(car.icon_svg(128))
    for size in (32, 48, 64, 128, 256):
        out = os.path.join(folder, "frostrally-%d.png" % size)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-f", "png",
                        "-o", out, svg_path], check=True)


def check(path, width, height, bits):
    """Reads back the header of a written BMP: size and depth as asked, no compression."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"BM", path
    header = struct.unpack_from("<IiiHHI", data, 14)
    assert header == (40, width, height, 1, bits, 0), (path, header)


def main(args):
    assets, icons = ASSETS, ICONS
    if "--out" in args:
        i = args.index("--out")
        assets = args[i + 1]
        icons = os.path.join(assets, "icons")
        del args[i:i + 2]
    names = args
    os.makedirs(assets, exist_ok=True)
    for name in names or list(PICTURES):
        if name == "icons":
            build_icons(icons)
            continue
        if name not in PICTURES:
            sys.exit("unknown picture: " + name)
        path = build_picture(name, assets)
        w, h, bits, _ = PICTURES[name]
        check(path, w, h, bits)
        print("%-16s %dx%d %2d-bit %7d bytes" % (name, w, h, bits, os.path.getsize(path)))
    if not names:
        build_icons(icons)
        print("icons in", icons)


if __name__ == "__main__":
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert is needed (Debian package librsvg2-bin)")
    main(sys.argv[1:])
