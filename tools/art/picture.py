# picture.py -- rasterising the drawings and reducing them to the game's BMP formats
#
# Every picture of the game keys its transparency on pure black (0, 0, 0): a texel of exactly
# that colour is cut out, everything else is drawn. So the reduction keeps pure black for the
# transparent pixels alone: palette index 0 is black and nothing else, the visible pixels are
# quantised without it, and a visible pixel that happens to be black is lifted to a near-black.
import os
import struct
import subprocess
import tempfile

from PIL import Image

NEAR_BLACK = (12, 12, 12)
ALPHA_CUT = 128  # coverage below this is transparent, at or above it the pixel is opaque


def rasterise(svg_text, width, height):
    """Renders SVG text at exactly width x height with rsvg-convert; returns an RGBA image."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        out = os.path.join(tmp, "out.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png",
                        "-o", out, src], check=True)
        img = Image.open(out)
        img.load()
        return img.convert("RGBA")


def opaque_colours(img):
    """The RGBA pixels as a list of (r, g, b) for visible pixels and None for transparent ones.
    rsvg writes straight (not premultiplied) alpha, so an edge pixel that stays keeps the full
    colour of its shape instead of fading toward black."""
    out = []
    for r, g, b, a in img.getdata():
        if a < ALPHA_CUT:
            out.append(None)
        elif r == 0 and g == 0 and b == 0:
            out.append(NEAR_BLACK)
        else:
            out.append((r, g, b))
    return out


def clear_border(pixels, width, height, cell=None):
    """Makes the outermost rows and columns transparent (of every cell of `cell` pixels across,
    for a strip of frames). The game's textures repeat at their edges and are filtered linearly,
    so an opaque bottom row would bleed a thin line onto the transparent top edge (and left onto
    right); a clear frame round every picture keeps its edges clean."""
    cell = cell or width
    for y in range(height):
        for x in range(width):
            if y == 0 or y == height - 1 or x % cell == 0 or x % cell == cell - 1:
                pixels[y * width + x] = None
    return pixels


def quantise(pixels, width, height, colours):
    """Maps visible pixels onto at most `colours` palette entries 1..colours (median cut, no
    dithering: the same input always gives the same bytes); transparent pixels become index 0.
    Returns (palette list of (r, g, b) with entry 0 black, list of indices)."""
    pixels = [NEAR_BLACK if p == (0, 0, 0) else p for p in pixels]
    visible = [p for p in pixels if p is not None]
    distinct = sorted(set(visible))
    if len(distinct) <= colours:
        palette = [(0, 0, 0)] + distinct
        lookup = {c: i + 1 for i, c in enumerate(distinct)}
        return palette, [0 if p is None else lookup[p] for p in pixels]
    # The transparent pixels take the first visible colour for the quantiser, so that black
    # plays no part in the palette; they are set back to index 0 afterwards.
    filler = visible[0]
    rgb = Image.new("RGB", (width, height))
    rgb.putdata([filler if p is None else p for p in pixels])
    q = rgb.quantize(colors=colours, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    flat = q.getpalette()[:3 * colours]
    palette = [(0, 0, 0)]
    for i in range(colours):
        c = tuple(flat[3 * i:3 * i + 3])
        palette.append(NEAR_BLACK if c == (0, 0, 0) else c)
    indices = [0 if p is None else i + 1 for p, i in zip(pixels, q.getdata())]
    return palette, indices


def write_bmp(path, width, height, bits, palette=None, indices=None, rgb=None):
    """Writes a Windows BMP with a BITMAPINFOHEADER, bottom-up rows, no compression.
    bits 4 or 8 take a palette and indices, bits 24 takes rgb (a list of (r, g, b))."""
    row_bytes = ((width * bits + 31) // 32) * 4
    entries = 0 if bits == 24 else (1 << bits)
    offset = 14 + 40 + 4 * entries
    image_size = row_bytes * height
    data = bytearray()
    data += b"BM" + struct.pack("<IHHI", offset + image_size, 0, 0, offset)
    data += struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, image_size,
                        2835, 2835, entries, 0)
    if entries:
        pal = list(palette) + [NEAR_BLACK] * (entries - len(palette))
        assert len(pal) == entries
        for r, g, b in pal:
            data += bytes((b, g, r, 0))
    for y in range(height - 1, -1, -1):
        row = bytearray()
        base = y * width
        if bits == 24:
            for r, g, b in rgb[base:base + width]:
                row += bytes((b, g, r))
        elif bits == 8:
            row += bytes(indices[base:base + width])
        elif bits == 4:
            line = indices[base:base + width] + [0]
            for x in range(0, width, 2):
                row.append((line[x] << 4) | (line[x + 1] if x + 1 < width else 0))
        row += bytes(row_bytes - len(row))
        data += row
    with open(path, "wb") as f:
        f.write(bytes(data))


def save_paletted(path, img, bits, border=True, cell=None):
    """Reduces an RGBA image to a 4- or 8-bit BMP keyed on black."""
    width, height = img.size
    pixels = opaque_colours(img)
    if border:
        clear_border(pixels, width, height, cell)
    palette, indices = quantise(pixels, width, height, (1 << bits) - 1)
    write_bmp(path, width, height, bits, palette=palette, indices=indices)


def save_truecolour(path, img):
    """Writes an RGBA image as a 24-bit BMP keyed on black."""
    width, height = img.size
    pixels = clear_border(opaque_colours(img), width, height)
    pixels = [(0, 0, 0) if p is None else p for p in pixels]
    write_bmp(path, width, height, 24, rgb=pixels)
