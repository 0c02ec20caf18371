# car.py -- the player's car: a small red rally car seen from behind, as SVG
#
# The car is a handful of convex solids (body, cabin, wheels, bumper, spoiler, mirrors) with the
# lamps and windows laid on their faces. Each view turns the model about its upright axis and
# projects it through a fixed camera behind and above, dropping the faces that look away and
# painting the solids in an order that holds for any view from behind: wheels, body, mirrors,
# cabin, bumper, spoiler. So the seven frames of the strip are one car turning smoothly, frame 0
# with the nose hardest to the left and frame 6 straight ahead.
import math

OUTLINE = "#16141c"
FRAMES = 7
FRAME_SIZE = 128
MAX_YAW = 34.0  # degrees of frame 0

# Light from behind the camera, above and to the left.
_L = (-0.3, 0.8, -0.8)
_LN = math.sqrt(sum(c * c for c in _L))
LIGHT = tuple(c / _LN for c in _L)

EYE = (0.0, 3.4, -10.0)
TARGET = (0.0, 0.5, 0.0)
FOCAL = 7.2          # camera focal length in the model's units
WIDEST = 120.0       # pixels across the widest frame (the most turned)
BOTTOM = 112.0       # lowest row of the shadow: the game draws the player's car 170 pixels high
                     # at row 450, so the frame's rows below about 113 fall off the screen
PIXELS = 1.0         # picture pixels per projected unit, fitted below
HORIZON_Y = 0.0      # where the target point lands in the frame, fitted below


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _norm(a):
    n = math.sqrt(_dot(a, a))
    return (a[0] / n, a[1] / n, a[2] / n)


_F = _norm(_sub(TARGET, EYE))
_R = _norm(_cross((0.0, 1.0, 0.0), _F))
_U = _cross(_F, _R)


def _hex(c):
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(round(v)))) for v in c)


def _rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def _shade(colour, normal, lo=0.58, gain=0.55):
    d = max(-0.2, _dot(normal, LIGHT))
    k = lo + gain * d
    return _hex(tuple(min(255.0, v * k) for v in _rgb(colour)))


class Solid:
    """A convex solid: vertices and faces (vertex index lists wound so that the normal, taken
    from the first three corners, points outward), each face with its colour."""

    def __init__(self, verts, faces, colours, flat=None):
        self.verts = verts
        # Wind every face so that its normal points away from the middle of the solid.
        mid = tuple(sum(v[j] for v in verts) / len(verts) for j in range(3))
        self.faces = []
        for f in faces:
            pts = [verts[k] for k in f]
            centre = tuple(sum(p[j] for p in pts) / len(pts) for j in range(3))
            if _dot(_face_normal(pts), _sub(centre, mid)) < 0:
                f = f[::-1]
            self.faces.append(f)
        self.colours = colours
        self.flat = flat or set()   # faces not lit (glass, lamps)
        self.windows = {}            # face index: how far the glass is inset in its frame
        self.decals = []             # (face index, polygon in 3D, colour, lit, edged)

    def decal(self, face, pts, colour, lit=True, edged=False):
        """Lays a polygon onto a face: its points are moved onto the face's plane, a hair's
        breadth out, so that it is drawn on the face and turns with it."""
        plane = [self.verts[k] for k in self.faces[face]]
        n = _face_normal(plane)
        p0 = plane[0]
        laid = []
        for p in pts:
            d = _dot(_sub(p, p0), n) - 0.004
            laid.append((p[0] - d * n[0], p[1] - d * n[1], p[2] - d * n[2]))
        self.decals.append((face, laid, colour, lit, edged))


def _prism(outline_xz, y0, y1, colours):
    """Extrudes a convex polygon of the x-z plane upward from y0 to y1."""
    n = len(outline_xz)
    verts = [(x, y0, z) for x, z in outline_xz] + [(x, y1, z) for x, z in outline_xz]
    faces = [list(range(n, 2 * n)), list(range(n - 1, -1, -1))]
    cols = [colours["top"], colours["bottom"]]
    for i in range(n):
        j = (i + 1) % n
        faces.append([i, j, n + j, n + i])
        cols.append(colours["side"])
    return Solid(verts, faces, cols)


def _rounded(x0, x1, z0, z1, r, segs=3):
    """A rounded rectangle in the x-z plane, as a convex polygon going round its corners."""
    pts = []
    corners = ((x1 - r, z0 + r, -90), (x1 - r, z1 - r, 0), (x0 + r, z1 - r, 90),
               (x0 + r, z0 + r, 180))
    for cx, cz, a0 in corners:
        for k in range(segs + 1):
            a = math.radians(a0 + 90.0 * k / segs)
            pts.append((cx + r * math.cos(a), cz + r * math.sin(a)))
    return pts


def _loft(bottom, y0, top, y1, colour_of):
    """A convex solid between two convex outlines with as many points each (x-z pairs):
    the floor, the top and a quad between each pair of neighbouring points.
    colour_of(normal, kind) gives each face its colour; kind is "top", "bottom" or "side"."""
    n = len(bottom)
    verts = [(x, y0, z) for x, z in bottom] + [(x, y1, z) for x, z in top]
    faces = [list(range(n, 2 * n)), list(range(n - 1, -1, -1))]
    kinds = ["top", "bottom"]
    for i in range(n):
        j = (i + 1) % n
        faces.append([i, j, n + j, n + i])
        kinds.append("side")
    s = Solid(verts, faces, ["#ff00ff"] * len(faces))
    for i, f in enumerate(s.faces):
        s.colours[i] = colour_of(_face_normal([verts[k] for k in f]), kinds[i])
    return s


def _box(x0, x1, y0, y1, z0, z1, colour):
    return _prism([(x0, z0), (x0, z1), (x1, z1), (x1, z0)], y0, y1,
                  {"top": colour, "bottom": colour, "side": colour})


def _wheel(xc, zc, radius, x_in, x_out, tyre, hub):
    n = 14
    ring = [(radius * math.cos(2 * math.pi * k / n), radius * math.sin(2 * math.pi * k / n))
            for k in range(n)]
    verts = [(x_in, radius + s, zc + c) for c, s in ring] + \
            [(x_out, radius + s, zc + c) for c, s in ring]
    side_out = 1 if x_out > x_in else -1
    outer = list(range(n, 2 * n))
    inner = list(range(n - 1, -1, -1))
    if side_out < 0:
        outer, inner = outer[::-1], inner[::-1]
    faces = [outer, inner]
    cols = [hub, tyre]
    for i in range(n):
        j = (i + 1) % n
        f = [i, j, n + j, n + i] if side_out > 0 else [i, n + i, n + j, j]
        faces.append(f)
        cols.append(tyre)
    s = Solid(verts, faces, cols)
    # A dark hub in the middle of the wheel disc, a rim around it.
    rim = [(x_out + 0.002 * side_out, radius + 0.62 * radius * math.sin(a),
            zc + 0.62 * radius * math.cos(a)) for a in
           [2 * math.pi * k / 10 for k in range(10)]]
    if side_out < 0:
        rim = rim[::-1]
    s.decals.append((0, rim, "#c5ccd6", True, False))
    return s


def build_model():
    red = "#f4262a"
    white = "#f6f4ee"
    glass = "#2a3d5e"
    tyre = "#2b2931"
    solids = []
    # wheels first: the body is painted over their inner halves; they stand out past the body
    # like chunky rally tyres, so that they show at the corners from behind
    for xc in (-0.80, 0.80):
        for zc in (1.02, -1.06):
            x_in, x_out = (xc - 0.10, xc + 0.19) if xc > 0 else (xc + 0.10, xc - 0.19)
            solids.append(("wheel", _wheel(xc, zc, 0.36, x_in, x_out, tyre, "#4a4852")))
    # lower body with rounded corners, and a bevelled shoulder on top of it
    zb, zf = -1.46, 1.45
    body = _loft(_rounded(-0.82, 0.82, zb, zf, 0.18), 0.34, _rounded(-0.82, 0.82, zb, zf, 0.18),
                 0.82, lambda n, k: red)
    solids.append(("body", body))
    shoulder = _loft(_rounded(-0.82, 0.82, zb, zf, 0.18), 0.82,
                     _rounded(-0.74, 0.74, zb + 0.07, zf - 0.07, 0.13), 0.93, lambda n, k: red)
    solids.append(("body", shoulder))
    # the mirrors sit ahead of the cabin, which hides them where they overlap
    solids.append(("mirror", _box(-0.93, -0.76, 0.95, 1.08, 0.30, 0.42, red)))
    solids.append(("mirror", _box(0.76, 0.93, 0.95, 1.08, 0.30, 0.42, red)))

    def cabin_colour(n, kind):
        if kind != "side":
            return white
        return glass if abs(n[2]) > 0.7 else red

    cabin = _loft(_rounded(-0.74, 0.74, -1.16, 0.50, 0.14), 0.93,
                  _rounded(-0.55, 0.55, -0.84, -0.06, 0.16), 1.43, cabin_colour)
    for i, f in enumerate(cabin.faces):
        n = _face_normal([cabin.verts[k] for k in f])
        if abs(n[2]) > 0.7 and abs(n[1]) < 0.9:
            cabin.flat.add(i)          # rear window and windscreen: glass all over
            if n[2] < 0:
                cabin.windows[i] = 0.86
        elif abs(n[0]) > 0.7:
            cabin.windows[i] = 0.74    # side windows in their pillars
    solids.append(("cabin", cabin))
    bumper = _loft(_rounded(-0.78, 0.78, -1.54, -1.28, 0.08), 0.26,
                   _rounded(-0.78, 0.78, -1.54, -1.28, 0.08), 0.40, lambda n, k: "#4a4954")
    solids.append(("bumper", bumper))
    solids.append(("spoiler", _box(-0.62, 0.62, 1.43, 1.50, -0.94, -0.70, red)))

    # on the body's rear face: a dark lamp band with the tail lights, and the number plate
    rear_face = _face_with_normal(body, (0.0, 0.0, -1.0))

    def rear(x0, x1, y0, y1):
        return [(x1, y0, zb), (x0, y0, zb), (x0, y1, zb), (x1, y1, zb)]

    body.decal(rear_face, rear(-0.63, 0.63, 0.58, 0.80), "#2a2630", edged=True)
    for sx in (-1, 1):
        x0, x1 = sorted((sx * 0.31, sx * 0.61))
        body.decal(rear_face, rear(x0, x1, 0.61, 0.77), "#ff2d2d", lit=False)
        hx0, hx1 = sorted((sx * 0.36, sx * 0.52))
        body.decal(rear_face, rear(hx0, hx1, 0.70, 0.75), "#ffc0b0", lit=False)
        ix0, ix1 = sorted((sx * 0.20, sx * 0.28))
        body.decal(rear_face, rear(ix0, ix1, 0.62, 0.76), "#ffa424", lit=False)
    body.decal(rear_face, rear(-0.22, 0.22, 0.42, 0.56), "#f7ecb4", edged=True)
    for x0 in (-0.16, -0.07, 0.03, 0.12):
        body.decal(rear_face, rear(x0, x0 + 0.04, 0.45, 0.53), "#3a3640")
    # white rally stripes over the boot lid and down the shoulder's back
    top_face = _face_with_normal(shoulder, (0.0, 1.0, 0.0))
    back_face = _face_with_normal(shoulder, (0.0, 0.4, -1.0))
    for x0, x1 in ((-0.28, -0.11), (0.11, 0.28)):
        shoulder.decal(top_face, [(x0, 0.93, zb + 0.08), (x1, 0.93, zb + 0.08),
                                  (x1, 0.93, -1.16), (x0, 0.93, -1.16)], white)
        shoulder.decal(back_face, [(x0, 0.823, zb), (x1, 0.823, zb), (x1, 0.928, zb + 0.07),
                                   (x0, 0.928, zb + 0.07)], white)
    # twin exhaust pipes on the bumper: the straight-ahead frame stays symmetric, so that it
    # does not change when the game mirrors it for the first pose to the right
    bumper_back = _face_with_normal(bumper, (0.0, 0.0, -1.0))
    for px in (-0.52, 0.52):
        ring = [(px + 0.07 * math.cos(a), 0.33 + 0.05 * math.sin(a), -1.54)
                for a in [2 * math.pi * k / 10 for k in range(10)]]
        bumper.decal(bumper_back, ring, "#8d8c98", edged=True)
        hole = [(px + 0.04 * math.cos(a), 0.33 + 0.028 * math.sin(a), -1.54)
                for a in [2 * math.pi * k / 10 for k in range(10)]]
        bumper.decal(bumper_back, hole, "#16141c", lit=False)
    return solids


def _face_with_normal(solid, want):
    best, best_d = 0, -2.0
    for i, f in enumerate(solid.faces):
        n = _face_normal([solid.verts[k] for k in f])
        d = _dot(n, want)
        if d > best_d:
            best, best_d = i, d
    return best


def _face_normal(pts):
    a, b, c = pts[0], pts[1], pts[2]
    return _norm(_cross(_sub(b, a), _sub(c, a)))


def _yaw(p, yaw):
    cy, sy = math.cos(yaw), math.sin(yaw)
    x, y, z = p
    return (x * cy - z * sy, y, x * sy + z * cy)


def _project(p):
    d = _sub(p, EYE)
    zc = _dot(d, _F)
    return (FOCAL * _dot(d, _R) / zc * PIXELS, -FOCAL * _dot(d, _U) / zc * PIXELS)


def _inset(pts, k):
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    cz = sum(p[2] for p in pts) / len(pts)
    return [(cx + (p[0] - cx) * k, cy + (p[1] - cy) * k, cz + (p[2] - cz) * k) for p in pts]


def _poly(points, fill, stroke=OUTLINE, width=0.7):
    pts = " ".join("%.2f,%.2f" % p for p in points)
    if stroke:
        return ('<polygon points="%s" fill="%s" stroke="%s" stroke-width="%.2f" '
                'stroke-linejoin="round"/>' % (pts, fill, stroke, width))
    return '<polygon points="%s" fill="%s"/>' % (pts, fill)


def _shadow(yaw, dx, dy):
    """Soft shadow under the car: three nested rounded footprints, darkest in the middle."""
    out = []
    for grow, colour in ((1.16, "#36343c"), (1.07, "#24222a"), (0.96, "#121116")):
        pts = [_shadow_point(2 * math.pi * k / 40, grow, yaw) for k in range(40)]
        out.append(_poly([(px + dx, py + dy) for px, py in map(_project, pts)], colour, None))
    return out


def _shadow_point(a, grow, yaw):
    """A point of the shadow's footprint, a superellipse: a rounded rectangle round the car."""
    ca, sa = math.cos(a), math.sin(a)
    x = 1.02 * grow * math.copysign(abs(ca) ** 0.45, ca)
    z = 1.62 * grow * math.copysign(abs(sa) ** 0.45, sa)
    return _yaw((x, 0.0, z), yaw)


def view(yaw_degrees, dx, dy):
    """SVG elements of the car turned by yaw_degrees (positive: nose to the left), placed so that
    the projected model centre falls on (dx, dy)."""
    yaw = math.radians(yaw_degrees)
    solids = build_model()
    fills, outlines = [], []
    for kind, s in solids:
        verts = [_yaw(v, yaw) for v in s.verts]
        order = []
        for i, f in enumerate(s.faces):
            pts = [verts[k] for k in f]
            n = _face_normal(pts)
            centre = tuple(sum(p[j] for p in pts) / len(pts) for j in range(3))
            if _dot(n, _sub(centre, EYE)) >= 0:
                continue  # looks away from the camera
            order.append((i, pts, n))
        for i, pts, n in order:
            screen = [(x + dx, y + dy) for x, y in map(_project, pts)]
            colour = s.colours[i]
            fill = colour if i in s.flat else _shade(colour, n)
            if kind == "wheel":
                # tyres read as one rounded shape: no edges between the tread faces
                fills.append(_poly(screen, fill, fill, 0.6))
            else:
                fills.append(_poly(screen, fill))
            outlines.append(_poly(screen, OUTLINE, OUTLINE, 3.2))
            if i in s.windows:
                # glass inset in its frame
                glass_pts = _inset(pts, s.windows[i])
                g = [(x + dx, y + dy) for x, y in map(_project, glass_pts)]
                fills.append(_poly(g, "#2a3d5e", OUTLINE, 0.6))
                if len(glass_pts) == 4:
                    # a band of reflected sky across the upper glass, parallel to its top edge
                    by_height = sorted(range(4), key=lambda k: -glass_pts[k][1])
                    t0, t1 = sorted(by_height[:2], key=lambda k: glass_pts[k][0])
                    b0, b1 = sorted(by_height[2:], key=lambda k: glass_pts[k][0])
                    p = glass_pts
                    streak = [_lerp3(p[t0], p[b0], 0.12), _lerp3(p[t1], p[b1], 0.12),
                              _lerp3(p[t1], p[b1], 0.34), _lerp3(p[t0], p[b0], 0.34)]
                    fills.append(_poly([(x + dx, y + dy) for x, y in map(_project, streak)],
                                       "#5f7fb4", None))
            for face, poly3, colour2, lit, edged in s.decals:
                if face != i:
                    continue
                p3 = [_yaw(v, yaw) for v in poly3]
                sc = [(x + dx, y + dy) for x, y in map(_project, p3)]
                fc = _shade(colour2, n) if lit else colour2
                fills.append(_poly(sc, fc, OUTLINE if edged else None, 0.6))
    return outlines, fills


def _lerp3(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def _bounds(yaw_degrees):
    yaw = math.radians(yaw_degrees)
    xs = []
    for _, s in build_model():
        for v in s.verts:
            xs.append(_project(_yaw(v, yaw))[0])
    return min(xs), max(xs)


def frame_yaw(frame):
    return MAX_YAW * (FRAMES - 1 - frame) / (FRAMES - 1)


def _fit():
    """Scales the projection so that the widest frame is WIDEST pixels across and places it so
    that the lowest shadow row of any frame is BOTTOM."""
    global PIXELS, HORIZON_Y
    PIXELS, HORIZON_Y = 1.0, 0.0
    widest = max(x1 - x0 for x0, x1 in map(_bounds, map(frame_yaw, range(FRAMES))))
    PIXELS = WIDEST / widest
    lowest = -1e9
    for f in range(FRAMES):
        yaw = math.radians(frame_yaw(f))
        for k in range(40):
            a = 2 * math.pi * k / 40
            p = _shadow_point(a, 1.16, yaw)
            lowest = max(lowest, _project(p)[1])
    HORIZON_Y = BOTTOM - lowest


def frame_group(frame, ox):
    """The elements of one frame, horizontally centred in its 128-pixel cell at ox."""
    yaw = frame_yaw(frame)
    x0, x1 = _bounds(yaw)
    dx = ox + FRAME_SIZE / 2 - (x0 + x1) / 2
    dy = HORIZON_Y
    outlines, fills = view(yaw, dx, dy)
    return _shadow(math.radians(yaw), dx, dy) + outlines + fills


def strip_svg():
    _fit()
    w = FRAME_SIZE * FRAMES
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
             'viewBox="0 0 %d %d">' % (w, FRAME_SIZE, w, FRAME_SIZE)]
    for f in range(FRAMES):
        parts += frame_group(f, f * FRAME_SIZE)
    parts.append("</svg>")
    return "\n".join(parts)


def icon_svg(size):
    """The hicolor icon: the car turning on a rounded tile of sky and road."""
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 128 128">'
             % (size, size),
             '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
             '<stop offset="0" stop-color="#2f67d8"/><stop offset="0.55" stop-color="#c9a2e4"/>'
             '<stop offset="0.75" stop-color="#ffb0c8"/></linearGradient>'
             '<clipPath id="tile"><rect x="4" y="4" width="120" height="120" rx="22"/></clipPath></defs>',
             '<rect x="4" y="4" width="120" height="120" rx="22" fill="url(#sky)"/>',
             '<g clip-path="url(#tile)">'
             '<rect x="0" y="70" width="128" height="58" fill="#5cae3c"/>'
             '<polygon points="56,70 72,70 124,128 4,128" fill="#7a7886"/>'
             '<polygon points="63.2,72 64.8,72 65.6,80 62.4,80" fill="#f6f4ee"/>'
             '</g>']
    _fit()
    # the car a little smaller than its frame, standing on the road near the tile's foot
    parts.append('<g transform="translate(17,24) scale(0.74)">')
    parts += frame_group(4, 0)
    parts.append('</g>')
    parts.append('<rect x="4" y="4" width="120" height="120" rx="22" fill="none" '
                 'stroke="%s" stroke-width="3"/>' % OUTLINE)
    parts.append("</svg>")
    return "\n".join(parts)
