#!/usr/bin/python3
# test_picture.py -- checks of the reduction to the game's BMP formats (picture.py): the key
# colour stays reserved for transparent pixels, edges are cut at half coverage, and the files
# read back as written (4-bit rows of odd width, bottom-up order, 24-bit colour order).
import os
import sys
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture  # noqa: E402


def rgba(pixels, width, height):
    img = Image.new("RGBA", (width, height))
    img.putdata(pixels)
    return img


def read_back(path):
    img = Image.open(path)
    img.load()
    return img


class Reduction(unittest.TestCase):
    def test_alpha_is_cut_at_half_and_opaque_black_is_lifted(self):
        img = rgba([(200, 10, 10, 127), (200, 10, 10, 128), (0, 0, 0, 255), (0, 0, 0, 0)], 4, 1)
        self.assertEqual(picture.opaque_colours(img),
                         [None, (200, 10, 10), picture.NEAR_BLACK, None])

    def test_quantised_visible_pixels_never_take_the_key_colour(self):
        # 64 x 64 with more than 255 colours among dark visible pixels, pure black among them,
        # and every fourth pixel transparent: the quantiser must merge colours without ever
        # handing a visible pixel index 0 or a black palette entry.
        w = h = 64
        pixels = []
        for y in range(h):
            for x in range(w):
                if (x + y) % 4 == 0:
                    pixels.append(None)
                elif x < 8 and y < 8:
                    pixels.append(picture.NEAR_BLACK)
                else:
                    pixels.append(((x * 3) % 40, (y * 5) % 40, (x * y) % 40))
        self.assertGreater(len(set(p for p in pixels if p)), 255)
        palette, indices = picture.quantise(pixels, w, h, 255)
        self.assertEqual(palette[0], (0, 0, 0))
        self.assertNotIn((0, 0, 0), palette[1:])
        for p, i in zip(pixels, indices):
            self.assertEqual(i == 0, p is None)

    def test_few_colours_are_kept_exactly_but_black_is_lifted(self):
        pixels = [None, (1, 2, 3), (250, 0, 0), (1, 2, 3), (0, 0, 0), None]
        palette, indices = picture.quantise(pixels, 3, 2, 15)
        self.assertEqual([palette[i] if i else None for i in indices],
                         [None, (1, 2, 3), (250, 0, 0), (1, 2, 3), picture.NEAR_BLACK, None])

    def test_border_is_cleared_round_each_cell(self):
        w, h = 8, 3
        pixels = picture.clear_border([(9, 9, 9)] * (w * h), w, h, cell=4)
        row = [p is not None for p in pixels[w:2 * w]]
        # the middle row keeps only the insides of the two 4-pixel cells
        self.assertEqual(row, [False, True, True, False, False, True, True, False])
        self.assertTrue(all(p is None for p in pixels[:w] + pixels[2 * w:]))


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = os.environ.get("TMPDIR", "/tmp")

    def path(self, name):
        return os.path.join(self.dir, "test_picture_%d_%s" % (os.getpid(), name))

    def tearDown(self):
        for name in ("four.bmp", "eight.bmp", "true.bmp"):
            if os.path.exists(self.path(name)):
                os.remove(self.path(name))

    def test_four_bit_odd_width_reads_back_top_row_first(self):
        # 5 x 2: an odd width leaves half a byte and padding in every row
        palette = [(0, 0, 0)] + [(16 * i, 0, 255 - 16 * i) for i in range(1, 16)]
        indices = [1, 2, 3, 4, 5,
                   15, 14, 0, 12, 11]
        picture.write_bmp(self.path("four.bmp"), 5, 2, 4, palette=palette, indices=indices)
        img = read_back(self.path("four.bmp"))
        self.assertEqual(img.size, (5, 2))
        self.assertEqual(list(img.getdata()), indices)
        with open(self.path("four.bmp"), "rb") as f:
            data = f.read()
        # 14 + 40 header bytes, 16 palette entries, 2 rows of 4 bytes
        self.assertEqual(len(data), 14 + 40 + 64 + 8)
        self.assertEqual(data[28], 4)

    def test_eight_bit_palette_and_rows(self):
        palette = [(0, 0, 0), (255, 0, 0), (0, 255, 0)]
        indices = [1, 2, 0, 2, 1, 1]
        picture.write_bmp(self.path("eight.bmp"), 3, 2, 8, palette=palette, indices=indices)
        img = read_back(self.path("eight.bmp")).convert("RGB")
        self.assertEqual(list(img.getdata()),
                         [(255, 0, 0), (0, 255, 0), (0, 0, 0), (0, 255, 0), (255, 0, 0), (255, 0, 0)])

    def test_true_colour_keeps_red_green_blue_order(self):
        pixels = [(7, 7, 7, 255)] * 16
        pixels[5] = (255, 0, 0, 255)
        pixels[6] = (0, 0, 255, 255)
        pixels[9] = (0, 0, 0, 255)
        pixels[10] = (10, 20, 30, 255)
        picture.save_truecolour(self.path("true.bmp"), rgba(pixels, 4, 4))
        back = list(read_back(self.path("true.bmp")).convert("RGB").getdata())
        # the frame round the picture is cleared to the key colour; inside, the colours stay
        # in place, and the one opaque pure black pixel comes out near-black
        self.assertEqual([back[i] for i in (0, 3, 12, 15)], [(0, 0, 0)] * 4)
        self.assertEqual([back[i] for i in (5, 6, 9, 10)],
                         [(255, 0, 0), (0, 0, 255), picture.NEAR_BLACK, (10, 20, 30)])


if __name__ == "__main__":
    unittest.main(verbosity=1)
