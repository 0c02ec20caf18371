#!/usr/bin/env python3
# scaled_shot.py -- checks a screenshot of the game's picture scaled into a larger or smaller
# window against an unscaled 800 x 600 screenshot of the same picture: black bars outside the
# scaled area, the reference's background colour filling it, and the reference's text (whatever
# differs from the background) at the reference's place scaled the same way.
# Usage: scaled_shot.py SHOT REFERENCE  -- the window shot and the 800 x 600 reference.
import sys

from PIL import Image

PICTURE_W, PICTURE_H = 800, 600
TOLERANCE = 12  # per channel, for colours after linear filtering
PLACE_SLACK = 3  # pixels, for the text's box after scaling


def near(a, b, tol=TOLERANCE):
    return all(abs(x - y) <= tol for x, y in zip(a, b))


def text_box(img, box, background):
    """Bounding box (x0, y0, x1, y1) of the pixels inside box that are far from background."""
    x0, y0, x1, y1 = box
    px = img.load()
    found = None
    for y in range(y0, y1):
        for x in range(x0, x1):
            if not near(px[x, y][:3], background, 40):
                if found is None:
                    found = [x, y, x + 1, y + 1]
                else:
                    found = [min(found[0], x), min(found[1], y), max(found[2], x + 1),
                             max(found[3], y + 1)]
    return found


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    ref = Image.open(sys.argv[2]).convert("RGB")
    if ref.size != (PICTURE_W, PICTURE_H):
        sys.exit(f"reference is {ref.size}, not 800 x 600")
    w, h = shot.size
    scale = min(w / PICTURE_W, h / PICTURE_H)
    dw, dh = round(PICTURE_W * scale), round(PICTURE_H * scale)
    ox, oy = (w - dw) // 2, (h - dh) // 2
    background = ref.getpixel((700, 500))
    errors = []

    # Bars: a band just outside the picture on each side where there is room.
    px = shot.load()
    for name, xs, ys in (("left", range(0, ox - 1), range(0, h, 7)),
                         ("right", range(ox + dw + 1, w), range(0, h, 7)),
                         ("top", range(0, w, 7), range(0, oy - 1)),
                         ("bottom", range(0, w, 7), range(oy + dh + 1, h))):
        bad = [(x, y) for x in xs for y in ys if not near(px[x, y], (0, 0, 0), 2)]
        if bad:
            errors.append(f"{name} bar not black at {bad[0]}: {px[bad[0]]}")

    # The picture's area: its background where the reference has background.
    rpx = ref.load()
    wrong = 0
    samples = 0
    for ry in range(5, PICTURE_H - 5, 17):
        for rx in range(5, PICTURE_W - 5, 17):
            if not near(rpx[rx, ry], background, 2):
                continue
            sx, sy = ox + int((rx + 0.5) * scale), oy + int((ry + 0.5) * scale)
            samples += 1
            if not near(px[sx, sy], background):
                wrong += 1
    if samples == 0 or wrong > samples // 50:
        errors.append(f"{wrong} of {samples} background samples differ from {background}")

    # The text, where it belongs.
    rbox = text_box(ref, (0, 0, PICTURE_W, PICTURE_H), background)
    sbox = text_box(shot, (ox, oy, ox + dw, oy + dh), background)
    if rbox is None:
        errors.append("the reference shows no text")
    elif sbox is None:
        errors.append("the scaled shot shows no text")
    else:
        want = [ox + rbox[0] * scale, oy + rbox[1] * scale, ox + rbox[2] * scale,
                oy + rbox[3] * scale]
        if any(abs(a - b) > PLACE_SLACK + scale for a, b in zip(sbox, want)):
            errors.append(f"text at {sbox}, wanted about {[round(v) for v in want]}")

    if errors:
        sys.exit(f"{sys.argv[1]} ({w} x {h}): " + "; ".join(errors))
    print(f"{w} x {h}: picture {dw} x {dh} at ({ox}, {oy}), text at {sbox}")


main()
