# gauge.py -- the dial of the two dashboard gauges, as SVG
#
# The scale spans 270 degrees: 0 sits at the lower left (the 7:30 position), 75 at the top and
# 150 at the lower right, and value v lies v * 270 / 150 degrees clockwise from the 0 mark. The
# needle picture points at the 0 mark unturned and the dashboard turns it clockwise by that
# angle, so the marks drawn here must sit exactly where the formula puts them.
import math

OUTLINE = "#16141c"
SIZE = 256
CENTRE = 128.0
LABELS = (0, 25, 50, 75, 100, 125, 150)
RED_FROM, RED_TO = 125, 150


def angle_of(value):
    """Screen angle of a value in radians, counter-clockwise from the right (y grows down)."""
    return math.radians(225.0 - value * 270.0 / 150.0)


def _point(value, radius):
    a = angle_of(value)
    return CENTRE + radius * math.cos(a), CENTRE - radius * math.sin(a)


def _arc_band(v0, v1, r_in, r_out, fill):
    x0, y0 = _point(v0, r_out)
    x1, y1 = _point(v1, r_out)
    x2, y2 = _point(v1, r_in)
    x3, y3 = _point(v0, r_in)
    large = 1 if (v1 - v0) * 270.0 / 150.0 > 180 else 0
    # going from v0 to v1 is clockwise on the screen: sweep flag 1
    return ('<path d="M%.2f,%.2f A%.2f,%.2f 0 %d 1 %.2f,%.2f L%.2f,%.2f A%.2f,%.2f 0 %d 0 %.2f,%.2f Z" '
            'fill="%s"/>' % (x0, y0, r_out, r_out, large, x1, y1, x2, y2, r_in, r_in, large,
                             x3, y3, fill))


def dial_svg():
    p = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
         '<defs><radialGradient id="face" cx="0.5" cy="0.38" r="0.62">'
         '<stop offset="0" stop-color="#2e3550"/><stop offset="1" stop-color="#141726"/>'
         '</radialGradient></defs>',
         # bezel: near-black edge, white ring, then the dark face
         '<circle cx="128" cy="128" r="127" fill="%s"/>' % OUTLINE,
         '<circle cx="128" cy="128" r="123.5" fill="#f6f6f2"/>',
         '<circle cx="128" cy="128" r="116" fill="%s"/>' % OUTLINE,
         '<circle cx="128" cy="128" r="113.5" fill="url(#face)"/>']
    # the red zone, under the marks
    p.append(_arc_band(RED_FROM, RED_TO, 92, 111, "#e8242c"))
    # the white scale arc along the marks
    p.append(_arc_band(0, 150, 109, 111.5, "#f6f6f2"))
    for v in range(0, 151, 5):
        major = v % 25 == 0
        r0 = 92 if major else 100
        x0, y0 = _point(v, r0)
        x1, y1 = _point(v, 111)
        p.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke="#f6f6f2" '
                 'stroke-width="%.1f" stroke-linecap="butt"/>' % (x0, y0, x1, y1,
                                                                 5.0 if major else 2.2))
    for v in LABELS:
        x, y = _point(v, 73)
        p.append('<text x="%.2f" y="%.2f" text-anchor="middle" font-family="DejaVu Sans" '
                 'font-weight="bold" font-size="23" fill="#f6f6f2">%d</text>' % (x, y + 8.5, v))
    p.append("</svg>")
    return "\n".join(p)
