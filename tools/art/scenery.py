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
    for i in range(count):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(0, 0.55)
        clumps.append((cx + rx * d * math.cos(a), cy + ry * d * math.sin(a),
                       rnd.uniform(rmin, rmax) * 1.1))
    return clumps


def _leafy(clumps, dark, mid, light, core=None, seed=0, dot_colour=None, dot_count=0):
    """A crown of clumps; `core` (cx, cy, rx, ry) is an ellipse filled under them, so that no
    gap between the clumps lets the sky through."""
    body = []
    body += _circles(clumps, OUTLINE, grow=5.0)
    if core:
        cx, cy, rx, ry = core
        body.append('<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/>'
                    % (cx, cy, rx, ry, dark))
    body += _circles(clumps, dark)
    # the mid layer, top clumps drawn last so they overlap the lower ones like a real crown
    ordered = sorted(clumps, key=lambda c: -c[1])
    body += _circles(ordered, mid, dx=-0.12, dy=-0.14, k=0.80)
    body += _circles([c for c in ordered], light, dx=-0.30, dy=-0.34, k=0.38)
    if dot_count:
        rnd = random.Random(seed)
        for _ in range(dot_count):
            cx, cy, r = clumps[rnd.randrange(len(clumps))]
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(0.1, 0.75) * r
            body.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>'
                        % (cx + d * math.cos(a), cy + d * math.sin(a), rnd.uniform(2.6, 4.4),
                           rnd.choice(dot_colour)))
    return body


def tree_country1():
    """A round, full green tree."""
    b = _trunk(128, 40, 150, 22, "#8a5a32", "#6a4124",
               branches=((124, 190, 92, 150, 9), (132, 176, 166, 140, 9)))
    clumps = _crown_clumps(11, 128, 104, 112, 94, 11, 30, 42)
    b += _leafy(clumps, "#2f8a2e", "#4fb43a", "#8ee05a", core=(128, 104, 84, 68),
                seed=12, dot_colour=("#a8ec6c",), dot_count=14)
    return _svg(b)


def tree_country2():
    """A tall oval tree, lighter and yellower than the first."""
    b = _trunk(128, 32, 170, 16, "#8a5a32", "#6a4124", branches=((128, 200, 104, 166, 7),))
    clumps = _crown_clumps(21, 128, 102, 70, 98, 12, 22, 32)
    b += _leafy(clumps, "#4a8e22", "#74b82c", "#b8e050", core=(128, 102, 50, 76),
                seed=22, dot_colour=("#d6f07a",), dot_count=10)
    return _svg(b)


def tree_forest1():
    """An autumn tree in browns and oranges."""
    b = _trunk(120, 38, 150, 20, "#6e4a30", "#523422",
               branches=((116, 196, 80, 146, 9), (126, 180, 170, 136, 9)))
    clumps = _crown_clumps(31, 126, 106, 114, 92, 11, 28, 42)
    b += _leafy(clumps, "#8a3f18", "#c46a26", "#e8a040", core=(126, 106, 86, 66),
                seed=32, dot_colour=("#f7d060", "#b8361c", "#e8902e"), dot_count=26)
    return _svg(b)


def tree_forest2():
    """A blossoming cherry: dark branches under a pink, flowery crown."""
    b = _trunk(128, 34, 160, 18, "#5e4038", "#46302a",
               branches=((124, 200, 70, 140, 9), (132, 190, 190, 138, 9), (128, 170, 128, 120, 8)))
    clumps = _crown_clumps(41, 128, 100, 118, 84, 12, 26, 38)
    b += _leafy(clumps, "#d0508e", "#f08cc0", "#ffc6e2", core=(128, 100, 92, 60),
                seed=42, dot_colour=("#fff2f8", "#ffffff", "#ffd8ea"), dot_count=40)
    return _svg(b)


def _conifer(seed, cx, top, bottom, half_width, tiers, dark, mid, light, snow):
    """A fir: stacked drooping tiers on a short trunk, with snow on each tier's shoulders."""
    rnd = random.Random(seed)
    b = _trunk(cx, 28, bottom - 40, 18, "#6e4a30", "#523422")
    shapes = []
    foot = bottom - 24  # the lowest hem, leaving a stretch of trunk below it
    for t in range(tiers):
        f0 = t / tiers
        f1 = (t + 1) / tiers
        y_top = top + (foot - top) * f0 * 0.84
        y_bot = top + (foot - top) * (f1 * 0.84 + 0.10)
        w = half_width * (0.30 + 0.70 * f1)
        # a zig-zag hem that droops toward the tips: points hang down between the notches
        hem = []
        n = 5 + t
        for i in range(n + 1):
            u = 2.0 * i / n - 1.0
            x = cx + w * u
            droop = 7.0 * u * u
            hem.append((x, y_bot + droop + (7 if i % 2 == 0 else -3) * (1 + 0.3 * rnd.random())))
        pts = [(cx, y_top)] + [(cx + w, y_bot + 5)] + hem[::-1] + [(cx - w, y_bot + 5)]
        shapes.append(pts)

    def pstr(pts):
        return " ".join("%.1f,%.1f" % p for p in pts)

    for pts in shapes:
        b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="10" '
                 'stroke-linejoin="round"/>' % (pstr(pts), OUTLINE, OUTLINE))
    # top tier first: each lower tier spreads out from under the one above it, its snowy
    # shoulders showing
    for pts in shapes:
        b.append('<polygon points="%s" fill="%s" stroke="%s" stroke-width="2" '
                 'stroke-linejoin="round"/>' % (pstr(pts), dark, OUTLINE))
        # the lit left half
        apex = pts[0]
        left_hem = [p for p in pts[2:] if p[0] <= cx + 0.1]
        lit = [apex, (cx + 4, left_hem[0][1] - 4)] + left_hem
        b.append('<polygon points="%s" fill="%s"/>' % (pstr(lit), mid))
        # a light streak down the left edge
        b.append('<polygon points="%s" fill="%s"/>'
                 % (pstr([apex, (apex[0] - 3, apex[1] + 8),
                          (pts[-1][0] + 10, pts[-1][1] - 4), (pts[-1][0] + 2, pts[-1][1])]), light))
        if not snow:
            continue
        # snow on the tier's shoulders, below the tier above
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


def _blade(x, h, w, bend, colour, edge=OUTLINE, edge_width=2.0):
    """A pointed blade from the bottom edge, its tip bent sideways by `bend`."""
    tip = (x + bend, 256 - h)
    d = ("M%.1f,257 Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,257 Z"
         % (x - w / 2, x - w / 2 + bend * 0.2, 256 - h * 0.55, tip[0], tip[1],
            x + w / 2 + bend * 0.35, 256 - h * 0.5, x + w / 2))
    if edge:
        return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
                % (d, colour, edge, edge_width))
    return '<path d="%s" fill="%s"/>' % (d, colour)


def _taper(x):
    """Height factor of growth at column x: full in the middle, falling off smoothly over the
    outer quarter on each side, so that a ground picture ends in a slope of ever shorter
    blades instead of a vertical edge."""
    t = max(0.0, min(1.0, min(x, 256.0 - x) / 64.0))
    return 0.12 + 0.88 * t * t * (3 - 2 * t)


def _edge_bend(x, bend, h):
    """A blade near a side leans inwards, so that its tip stays inside the picture."""
    room = min(x, 256.0 - x) - 3
    if abs(bend) > room:
        bend = math.copysign(max(room, 0.0), bend)
    return bend


def ground_grass():
    """Tall grass: rows of blades, darker behind and sunlit in front, with seed heads."""
    rnd = random.Random(71)
    b = []
    layers = ((("#3f8f2c", "#4a9c30"), 46, 0.95, "#24561c"),
              (("#5cb23a", "#69c043"), 52, 0.82, "#2c6a22"),
              (("#86d24c", "#9ee05a"), 44, 0.64, "#3a7a26"))
    for colours, count, tall, edge in layers:
        for i in range(count):
            x = 5 + (i + rnd.uniform(0.0, 1.0)) * 246.0 / count
            h = rnd.uniform(0.62, 1.0) * 246 * tall * _taper(x)
            w = rnd.uniform(5, 8)
            bend = _edge_bend(x, rnd.uniform(-16, 16), h)
            b.append(_blade(x, h, w, bend, rnd.choice(colours), edge, 1.6))
    for i in range(16):
        # a few seed heads on thin stalks above the blades
        x = rnd.uniform(6, 250)
        top = 256 - (256 - rnd.uniform(8, 50)) * _taper(x)
        lean = rnd.uniform(-8, 8)
        b.append('<path d="M%.1f,256 Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="#3a7a26" '
                 'stroke-width="3"/>' % (x, x, (256 + top) / 2, x + lean, top + 14))
        b.append('<ellipse cx="%.1f" cy="%.1f" rx="3" ry="11" fill="#d8d070" stroke="#6a6a2a" '
                 'stroke-width="1.5" transform="rotate(%.1f %.1f %.1f)"/>'
                 % (x + lean, top + 8, lean * 1.5, x + lean, top + 8))
    return _svg(b)


def ground_reeds():
    """Reeds: long bending leaves and stalks with brown cattail heads."""
    rnd = random.Random(81)
    b = []
    for i in range(44):
        x = 5 + (i + rnd.uniform(0, 1)) * 246.0 / 44
        h = rnd.uniform(110, 200) * _taper(x)
        w = rnd.uniform(4, 7)
        bend = _edge_bend(x, rnd.uniform(-34, 34), h)
        b.append(_blade(x, h, w, bend, rnd.choice(("#5f9434", "#6ea23a")), "#2f5220", 1.6))
    for i in range(18):
        x = 12 + (i + rnd.uniform(0.1, 0.9)) * 232.0 / 18
        top = 256 - (256 - rnd.uniform(14, 64)) * _taper(x)
        lean = rnd.uniform(-7, 7)
        b.append('<line x1="%.1f" y1="257" x2="%.1f" y2="%.1f" stroke="%s" stroke-width="3.4"/>'
                 % (x, x + lean, top, OUTLINE))
        b.append('<line x1="%.1f" y1="257" x2="%.1f" y2="%.1f" stroke="#a4bc58" stroke-width="1.4"/>'
                 % (x, x + lean, top))
        t = (top + 22 - 256) / (top - 256)
        hx, hy = x + lean * t, top + 22
        # the game stretches this picture 5.5 times wider than high: a head drawn 4 wide and
        # 56 high comes out as a cattail about twice as high as wide
        b.append('<rect x="%.1f" y="%.1f" width="4.4" height="56" rx="2.2" fill="#7a4424" '
                 'stroke="%s" stroke-width="1.8" transform="rotate(%.1f %.1f %.1f)"/>'
                 % (hx - 2.2, hy - 14, OUTLINE, -lean * 1.2, hx, hy))
        b.append('<rect x="%.1f" y="%.1f" width="1.5" height="44" rx="0.75" fill="#b07040" '
                 'transform="rotate(%.1f %.1f %.1f)"/>' % (hx - 1.4, hy - 8, -lean * 1.2, hx, hy))
    for i in range(34):
        x = 5 + (i + rnd.uniform(0, 1)) * 246.0 / 34
        h = rnd.uniform(70, 150) * _taper(x)
        w = rnd.uniform(4, 6)
        bend = _edge_bend(x, rnd.uniform(-28, 28), h)
        b.append(_blade(x, h, w, bend, rnd.choice(("#8cc044", "#a2d250")), "#3c6a24", 1.6))
    return _svg(b)


def ground_rock():
    """A rock face: a craggy cliff of flat facets, lit from the upper left, with a ragged top
    under snow and tufts of grass at its foot."""
    rnd = random.Random(91)
    cols, rows = 9, 9
    step_x, step_y = 256.0 / (cols - 1), 256.0 / (rows - 1)
    # jittered grid points with a random relief height each
    grid = []
    for j in range(rows):
        line = []
        for i in range(cols):
            jx = 0 if i in (0, cols - 1) else rnd.uniform(-0.38, 0.38) * step_x
            jy = 0 if j in (0, rows - 1) else rnd.uniform(-0.38, 0.38) * step_y
            line.append((i * step_x + jx, j * step_y + jy, rnd.uniform(0, 34)))
        grid.append(line)
    light = (-0.55, -0.65, 0.52)
    greys = ("#5a5f6c", "#6c7180", "#7f8593", "#939aa8", "#a9afbb", "#c1c6d0")

    def facet(p, q, r):
        ux, uy, uz = q[0] - p[0], q[1] - p[1], q[2] - p[2]
        vx, vy, vz = r[0] - p[0], r[1] - p[1], r[2] - p[2]
        nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
        if nz < 0:
            nx, ny, nz = -nx, -ny, -nz
        n = math.sqrt(nx * nx + ny * ny + nz * nz)
        d = (nx * light[0] + ny * light[1] + nz * light[2]) / n
        k = max(0, min(len(greys) - 1, int((d + 0.15) * len(greys))))
        return ('<polygon points="%.1f,%.1f %.1f,%.1f %.1f,%.1f" fill="%s" stroke="%s" '
                'stroke-width="0.8" stroke-linejoin="round"/>'
                % (p[0], p[1], q[0], q[1], r[0], r[1], greys[k], greys[k]))

    # the ragged top edge of the cliff
    top = []
    for i in range(14):
        x = -2 + i * 260.0 / 13
        top.append((x, 26 + 34 * abs(math.sin(i * 1.3 + 0.4)) + rnd.uniform(-10, 10)))
    edge = " ".join("%.1f,%.1f" % p for p in [(-4, 260)] + top + [(260, 260)])
    b = ['<defs><clipPath id="cliff"><polygon points="%s"/></clipPath></defs>' % edge,
         '<polygon points="%s" fill="%s" stroke="%s" stroke-width="7" stroke-linejoin="round"/>'
         % (edge, OUTLINE, OUTLINE),
         '<g clip-path="url(#cliff)">']
    for j in range(rows - 1):
        for i in range(cols - 1):
            a_, b_, c_, d_ = grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j + 1][i]
            if (i + j) % 2:
                b.append(facet(a_, b_, c_))
                b.append(facet(a_, c_, d_))
            else:
                b.append(facet(a_, b_, d_))
                b.append(facet(b_, c_, d_))
    # snow lying along the top edge
    snow = []
    for x, y in top:
        snow.append((x, y - 1))
    for x, y in reversed(top):
        snow.append((x + rnd.uniform(-3, 3), y + rnd.uniform(7, 15)))
    b.append('<polygon points="%s" fill="#f4f8ff"/>' % " ".join("%.1f,%.1f" % p for p in snow))
    b.append('</g>')
    b.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round"/>'
             % (" ".join("%.1f,%.1f" % p for p in top), OUTLINE))
    for _ in range(9):
        x = rnd.uniform(6, 250)
        for k in range(3):
            b.append(_blade(x + k * 4 - 4, rnd.uniform(18, 36), 5, rnd.uniform(-8, 8),
                            "#5a9a38", "#2c5a20", 1.5))
    return _svg(b)
