# scenery.py -- the trees and ground pictures of the three sceneries, as SVG
#
# Trees stand on the bottom edge of their 256 x 256 picture, because the game puts the bottom of
# a roadside sprite on the road's row. A leafy crown is a cluster of round clumps: the clumps are
# stroked thick in near-black first, so that the whole cluster gets one outline, then filled
# dark, mid and light, each layer smaller and nudged toward the light (upper left).
# The ground pictures are squeezed: the game stretches them to 1100 track units wide and 200 to
# 800 high, so blades and stalks are drawn narrow to come out in proportion.
import math
import random

OUTLINE = "#16141c"


def _svg(body, w=256, h=256):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            % (w, h, w, h)) + "\n".join(body) + "\n</svg>"


def _circles(clumps, fill, grow=0.0, dx=0.0, dy=0.0, k=1.0, stroke=None, width=0.0):
    out = []
    for cx, cy, r in clumps:
        rr = r * k + grow
        if rr <= 0:
            continue
        s = ' stroke="%s" stroke-width="%.1f"' % (stroke, width) if stroke else ""
        out.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"%s/>'
                   % (cx + dx * r, cy + dy * r, rr, fill, s))
    return out


def _trunk(base_x, base_w, top_y, top_w, colour, shade, branches=()):
    """A tapered trunk from the bottom edge up to top_y, with optional branches
    ((x0, y0, x1, y1, width) lines), outlined."""
    b = []
    path = ("M%.1f,256 C%.1f,220 %.1f,200 %.1f,%.1f L%.1f,%.1f C%.1f,200 %.1f,220 %.1f,256 Z"
            % (base_x - base_w / 2, base_x - base_w * 0.25, base_x - top_w / 2,
               base_x - top_w / 2, top_y, base_x + top_w / 2, top_y, base_x + top_w / 2,
               base_x + base_w * 0.25, base_x + base_w / 2))
    for x0, y0, x1, y1, w in branches:
        b.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%.1f" '
                 'stroke-linecap="round"/>' % (x0, y0, x1, y1, OUTLINE, w + 5))
    b.append('<path d="%s" fill="%s" stroke="%s" stroke-width="5" stroke-linejoin="round"/>'
             % (path, colour, OUTLINE))
    for x0, y0, x1, y1, w in branches:
        b.append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="%.1f" '
                 'stroke-linecap="round"/>' % (x0, y0, x1, y1, colour, w))
    # the shaded right flank of the trunk
    b.append('<path d="M%.1f,254 C%.1f,220 %.1f,200 %.1f,%.1f L%.1f,%.1f C%.1f,200 %.1f,220 %.1f,254 Z" '
             'fill="%s"/>' % (base_x + base_w * 0.1, base_x + base_w * 0.05, base_x + top_w * 0.1,
                              base_x + top_w * 0.1, top_y, base_x + top_w / 2 - 1, top_y,
                              base_x + top_w / 2 - 1, base_x + base_w * 0.25 - 1.5,
                              base_x + base_w / 2 - 2.5, shade))
    return b


def _crown_clumps(seed, cx, cy, rx, ry, count, rmin, rmax):
    """Clumps filling an ellipse: a ring around its edge plus a few inside."""
    rnd = random.Random(seed)
    clumps = []
    for i in range(count):
        a = 2 * math.pi * i / count + rnd.uniform(-0.15, 0.15)
        r = rnd.uniform(rmin, rmax)
        clumps.append((cx + (rx - r * 0.8) * math.cos(a), cy + (ry - r * 0.8) * math.sin(a), r))
    for i in range(count // 2):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(0, 0.45)
        clumps.append((cx + rx * d * math.cos(a), cy + ry * d * math.sin(a),
                       rnd.uniform(rmin, rmax) * 1.1))
    return clumps


def _leafy(clumps, dark, mid, light, dots=None, seed=0, dot_colour=None, dot_count=0):
    body = []
    body += _circles(clumps, OUTLINE, grow=5.0)
    body += _circles(clumps, dark)
    # the mid layer, top clumps drawn last so they overlap the lower ones like a real crown
    ordered = sorted(clumps, key=lambda c: -c[1])
    body += _circles(ordered, mid, dx=-0.12, dy=-0.14, k=0.80)
    body += _circles([c for c in ordered], light, dx=-0.30, dy=-0.34, k=0.38)
    if dot_count:
        rnd = random.Random(seed)
        xs = [c[0] for c in clumps]
        ys = [c[1] for c in clumps]
        for _ in range(dot_count):
            cx, cy, r = clumps[rnd.randrange(len(clumps))]
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(0.1, 0.75) * r
            body.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                        % (cx + d * math.cos(a), cy + d * math.sin(a), rnd.uniform(2.6, 4.4),
                           rnd.choice(dot_colour)))
        del xs, ys
    return body


def tree_country1():
    """A round, full green tree."""
    b = _trunk(128, 40, 150, 22, "#8a5a32", "#6a4124",
               branches=((124, 190, 92, 150, 9), (132, 176, 166, 140, 9)))
    clumps = _crown_clumps(11, 128, 104, 112, 94, 11, 30, 42)
    b += _leafy(clumps, "#2f8a2e", "#4fb43a", "#8ee05a",
                seed=12, dot_colour=("#a8ec6c",), dot_count=14)
    return _svg(b)


def tree_country2():
    """A tall oval tree, lighter and yellower than the first."""
    b = _trunk(128, 32, 170, 16, "#8a5a32", "#6a4124", branches=((128, 200, 104, 166, 7),))
    clumps = _crown_clumps(21, 128, 102, 70, 98, 12, 22, 32)
    b += _leafy(clumps, "#4a8e22", "#74b82c", "#b8e050",
                seed=22, dot_colour=("#d6f07a",), dot_count=10)
    return _svg(b)


def tree_forest1():
    """An autumn tree in browns and oranges."""
    b = _trunk(120, 38, 150, 20, "#6e4a30", "#523422",
               branches=((116, 196, 80, 146, 9), (126, 180, 170, 136, 9)))
    clumps = _crown_clumps(31, 126, 106, 114, 92, 11, 28, 42)
    b += _leafy(clumps, "#9c4a1a", "#d2782a", "#f2b446",
                seed=32, dot_colour=("#f7d060", "#b8361c", "#e8902e"), dot_count=26)
    return _svg(b)


def tree_forest2():
    """A blossoming cherry: dark branches under a pink, flowery crown."""
    b = _trunk(128, 34, 160, 18, "#5e4038", "#46302a",
               branches=((124, 200, 70, 140, 9), (132, 190, 190, 138, 9), (128, 170, 128, 120, 8)))
    clumps = _crown_clumps(41, 128, 100, 118, 84, 12, 26, 38)
    b += _leafy(clumps, "#d0508e", "#f08cc0", "#ffc6e2",
                seed=42, dot_colour=("#fff2f8", "#ffffff", "#ffd8ea"), dot_count=40)
    return _svg(b)


def _conifer(seed, cx, top, bottom, half_width, tiers, dark, mid, light, snow):
    """A fir: stacked drooping tiers on a short trunk, with snow on each tier's shoulders."""
    rnd = random.Random(seed)
    b = _trunk(cx, 26, bottom - 20, 16, "#6e4a30", "#523422")
    shapes = []
    for t in range(tiers):
        f0 = t / tiers
        f1 = (t + 1) / tiers
        y_top = top + (bottom - top) * f0 * 0.86
        y_bot = top + (bottom - top) * (f1 * 0.86 + 0.08)
        w = half_width * (0.30 + 0.70 * f1)
        # a zig-zag hem: points hang down between the notches
        hem = []
        n = 5 + t
        for i in range(n + 1):
            x = cx - w + 2 * w * i / n
            hem.append((x, y_bot + (6 if i % 2 == 0 else -2) * (1 + 0.3 * rnd.random())))
        pts = [(cx, y_top)] + [(cx + w, y_bot - 4)] + hem[::-1] + [(cx - w, y_bot - 4)]
        shapes.append(pts)

    def pstr(pts):
        return " ".join("%.1f,%.1f" % p for p in pts)

    for pts in shapes:
        b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="10" '
                 'stroke-linejoin="round"/>' % (pstr(pts), OUTLINE, OUTLINE))
    for pts in shapes:
        b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="1.5" '
                 'stroke-linejoin="round"/>' % (pstr(pts), dark, OUTLINE))
        # the lit left half
        apex = pts[0]
        left_hem = [p for p in pts[2:] if p[0] <= cx + 0.1]
        lit = [apex] + [(cx - (cx - p[0]) * 0.0 + (p[0] - cx) * 1.0, p[1]) for p in left_hem]
        lit = [apex, (cx + 4, left_hem[0][1] - 4)] + left_hem
        b.append('<polygon points="%s" fill="%s"/>' % (pstr(lit), mid))
        # a light streak down the left edge
        b.append('<polygon points="%s" fill="%s"/>'
                 % (pstr([apex, (apex[0] - 3, apex[1] + 8),
                          (pts[-1][0] + 10, pts[-1][1] - 4), (pts[-1][0] + 2, pts[-1][1])]), light))
        if snow:
            sx0, sy0 = pts[-1]
            b.append('<path d="M%.1f,%.1f L%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" '
                     'fill="%s"/>' % (apex[0], apex[1] + 1, apex[0] - (apex[0] - sx0) * 0.45,
                                      apex[1] + (sy0 - apex[1]) * 0.42,
                                      apex[0] - 4, apex[1] + (sy0 - apex[1]) * 0.48,
                                      apex[0] + 2, apex[1] + (sy0 - apex[1]) * 0.30,
                                      apex[0] + 10, apex[1] + (sy0 - apex[1]) * 0.36,
                                      apex[0] + 6, apex[1] + 4, snow))
    return b


def tree_mountain1():
    """A broad fir of the mountains, snow on its branches."""
    return _svg(_conifer(51, 128, 6, 250, 122, 5, "#1d6446", "#2f8a5c", "#5cb27c", "#f4f8ff"))


def tree_mountain2():
    """A slender spruce."""
    return _svg(_conifer(61, 128, 2, 250, 56, 6, "#195a40", "#277a52", "#4fa06e", "#f4f8ff"))


def _blade(x, h, w, bend, colour, stroke=True):
    """A pointed blade from the bottom edge, its tip bent sideways by `bend`."""
    tip = (x + bend, 256 - h)
    d = ("M%.1f,256 Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,256 Z"
         % (x - w / 2, x - w / 2 + bend * 0.2, 256 - h * 0.55, tip[0], tip[1],
            x + w / 2 + bend * 0.35, 256 - h * 0.5, x + w / 2))
    if stroke:
        return '<path d="%s" fill="%s" stroke="%s" stroke-width="2" stroke-linejoin="round"/>' % (
            d, colour, OUTLINE)
    return '<path d="%s" fill="%s"/>' % (d, colour)


def ground_grass():
    """Tall grass: a dense row of blades, the back ones darker."""
    rnd = random.Random(71)
    b = []
    for layer, colours in enumerate((("#2a6e24", "#246020"), ("#3e9430", "#357f2a"),
                                     ("#5cb83a", "#79cc46"))):
        for i in range(70):
            x = rnd.uniform(-4, 260)
            h = rnd.uniform(150, 250) * (1.0 - 0.12 * layer)
            w = rnd.uniform(5, 9)
            bend = rnd.uniform(-18, 18)
            b.append(_blade(x, h, w, bend, rnd.choice(colours)))
    for i in range(40):
        x = rnd.uniform(0, 256)
        b.append(_blade(x, rnd.uniform(60, 140), 4, rnd.uniform(-12, 12), "#9ade5a", False))
    return _svg(b)


def ground_reeds():
    """Reeds: long leaves and stalks with brown cattail heads."""
    rnd = random.Random(81)
    b = []
    for i in range(60):
        x = rnd.uniform(-4, 260)
        b.append(_blade(x, rnd.uniform(120, 220), rnd.uniform(4, 7), rnd.uniform(-30, 30),
                        rnd.choice(("#5d8a2c", "#6f9c34", "#4c7826"))))
    for i in range(22):
        x = rnd.uniform(6, 250)
        top = rnd.uniform(20, 70)
        lean = rnd.uniform(-6, 6)
        b.append('<line x1="%.1f" y1="256" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="5"/>'
                 % (x, x + lean, top, OUTLINE))
        b.append('<line x1="%.1f" y1="256" x2="%.1f" y2="%.1f" stroke="#8fae4a" stroke-width="2"/>'
                 % (x, x + lean, top))
        hx, hy = x + lean * (1 - (top + 30) / 256.0), top + 30
        b.append('<rect x="%.1f" y="%.1f" width="6" height="42" rx="3" fill="#6a3c1e" '
                 'stroke="%s" stroke-width="2"/>' % (hx - 3, hy - 10, OUTLINE))
        b.append('<rect x="%.1f" y="%.1f" width="2" height="34" rx="1" fill="#9a5e30"/>'
                 % (hx - 2, hy - 6))
    for i in range(40):
        x = rnd.uniform(-4, 260)
        b.append(_blade(x, rnd.uniform(80, 160), rnd.uniform(4, 6), rnd.uniform(-24, 24),
                        rnd.choice(("#86b63e", "#9cc84a"))))
    return _svg(b)


def ground_rock():
    """A rock face: grey slabs with cracks, a ragged top edge and a little snow on top."""
    rnd = random.Random(91)
    b = []
    top = []
    for i in range(17):
        x = i * 16
        top.append((x, 30 + 40 * abs(math.sin(i * 0.9)) + rnd.uniform(-8, 8)))
    outline = [(0, 256)] + top + [(256, 256)]
    pts = " ".join("%.1f,%.1f" % p for p in outline)
    b.append('<polygon points="%s" fill="#7c818c" stroke="%s" stroke-width="6" '
             'stroke-linejoin="round"/>' % (pts, OUTLINE))
    # slabs: lighter faces on the left of each ridge
    for i in range(0, 16, 2):
        x0, y0 = top[i]
        x1, y1 = top[i + 1]
        b.append('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,256 %.1f,256" fill="#a3a8b2"/>'
                 % (x0 + 2, y0 + 4, x1, y1 + 4, x1 - 6 + rnd.uniform(-4, 4), x0 + 4))
    for _ in range(16):
        x = rnd.uniform(10, 246)
        y = rnd.uniform(70, 240)
        l = rnd.uniform(14, 40)
        b.append('<polyline points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" '
                 'stroke-width="3" stroke-linejoin="round"/>'
                 % (x, y, x + rnd.uniform(-6, 6), y + l * 0.5, x + rnd.uniform(-8, 8), y + l,
                    "#4a4e58"))
    for x0, y0 in top[1:-1]:
        b.append('<ellipse cx="%.1f" cy="%.1f" rx="7" ry="5" fill="#f2f6fc"/>' % (x0, y0 + 4))
    for _ in range(8):
        x = rnd.uniform(10, 246)
        b.append(_blade(x, rnd.uniform(20, 40), 6, rnd.uniform(-6, 6), "#4f8a36"))
    return _svg(b)
