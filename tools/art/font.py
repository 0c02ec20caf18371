# font.py -- the font sheet: 19 x 4 cells of 32 pixels for the codes 32..107, from DejaVu Sans Bold
#
# Cream glyphs for the codes 32..90 (space to Z) in a thick near-black outline, centred in their
# cells, on pure black: the lettering of the START and GOAL gantries, and the outlined cartoon
# look of every other picture. The outline keeps the text legible over the bright sky and the
# road, and every pixel of it stays a little above black, so that the engine's black key never
# eats into a glyph. Cells 91..107 and the 13 rows under the grid stay black.
from PIL import Image, ImageDraw, ImageFont

FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
CELL = 32
COLUMNS, ROWS = 19, 4
WIDTH, HEIGHT = 608, 141
FIRST, LAST_DRAWN = 32, 90
FONT_SIZE = 29
MARGIN = 1             # pixels kept clear around each glyph
RIM = 3                # outline width in pixels
OUTLINE = (22, 20, 28)     # the outline colour of all the game's drawings
FILL = (255, 247, 214)     # the gantry lettering's cream
SHADE = (250, 230, 184)    # the fill's lower edge: a little shading, as on the other pictures
WIDEN = 1.2           # horizontal stretch of the glyphs
SUPER = 4             # glyphs are drawn 4 times larger and reduced, for smooth edges


def _cell(ch, font):
    big = CELL * SUPER
    room = (CELL - 2 * MARGIN) * SUPER
    canvas = (big * 2, big * 2)
    fill = Image.new("L", canvas, 0)
    rim = Image.new("L", canvas, 0)
    d = ImageDraw.Draw(fill)
    # capitals and digits share one baseline, placed so that a capital sits centred in the cell
    cap = d.textbbox((0, 0), "H", font=font, stroke_width=RIM * SUPER)
    oy = (big - (cap[3] - cap[1])) / 2 - cap[1] + big / 2
    d.text((big / 2, oy), ch, font=font, fill=255)
    ImageDraw.Draw(rim).text((big / 2, oy), ch, font=font, fill=255, stroke_width=RIM * SUPER,
                             stroke_fill=255)
    x0, y0, x1, y1 = rim.getbbox()
    # glyphs are widened a little: the game spaces its text a whole cell per character, and
    # DejaVu's capitals alone would leave wide gaps; one wider than the cell (W, M, @) is
    # narrowed to fit instead, and a tall one moves inside
    w = x1 - x0
    scale = min(WIDEN, room / w)
    top = max(MARGIN * SUPER + big / 2, min(y0, big / 2 + big - MARGIN * SUPER - (y1 - y0)))
    cells = []
    for layer in (fill, rim):
        ink = layer.crop((x0, y0, x1, y1))
        if scale != 1.0:
            ink = ink.resize((max(1, int(round(w * scale))), y1 - y0), Image.Resampling.BOX)
        cell = Image.new("L", (big, big), 0)
        cell.paste(ink, (int(round((big - ink.size[0]) / 2)), int(round(top - big / 2))))
        cells.append(cell.resize((CELL, CELL), Image.Resampling.BOX))
    fill, rim = cells
    out = []
    for i, (f, r) in enumerate(zip(fill.getdata(), rim.getdata())):
        if r < 128 and f < 128:
            out.append((0, 0, 0))
        else:
            # the fill shades from cream at the top of the cell to a warmer tone at the bottom
            k = min(1.0, max(0.0, (i // CELL - 8) / 16.0))
            inner = [a + (b - a) * k for a, b in zip(FILL, SHADE)]
            out.append(tuple(int(round(o + (c - o) * f / 255.0)) for o, c in zip(OUTLINE, inner)))
    return out


def sheet():
    """The sheet as a list of WIDTH x HEIGHT (r, g, b) pixels, top row first."""
    font = ImageFont.truetype(FONT_FILE, FONT_SIZE * SUPER)
    pixels = [(0, 0, 0)] * (WIDTH * HEIGHT)
    for code in range(FIRST, LAST_DRAWN + 1):
        ch = chr(code)
        if ch == " ":
            continue
        n = code - FIRST
        cx, cy = (n % COLUMNS) * CELL, (n // COLUMNS) * CELL
        cell = _cell(ch, font)
        for y in range(CELL):
            for x in range(CELL):
                pixels[(cy + y) * WIDTH + cx + x] = cell[y * CELL + x]
    return pixels
