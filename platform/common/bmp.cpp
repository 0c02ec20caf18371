// bmp.cpp -- the BMP reader: headers, palettes, plain and run-length encoded rows
#include "platform/common/bmp.h"

#include <algorithm>
#include <utility>

#include "platform/little_endian.h"

namespace {

// Turns a BMP file held in memory into a picture of 0x00BBGGRR pixels, top row first. ReadBmp has
// ReadHeader check the sizes and formats, loads a palette for depths up to 8 bits, then decodes
// either row by row or through the run-length reader. The order matters: the later steps index the
// file and shift by the bit depth relying on what ReadHeader has already refused. Each helper
// returns false on input it can't use, and that ends the whole read.
constexpr std::uint32_t Plain = 0, RunLength8 = 1, RunLength4 = 2;

struct Header {
    std::uint32_t pixelOffset = 0;
    std::uint32_t infoSize = 0;
    // 64 bits wide, so that negating the lowest 32-bit height and multiplying the sides can't
    // overflow.
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = Plain;
    std::uint32_t coloursUsed = 0;
};

bool ReadHeader(const std::uint8_t* b, std::size_t size, Header* h)
{
    // 26 bytes hold the file header and the smallest info header; the size test comes first so
    // that the signature bytes are there to read.
    if (size < 14 + 12 || b[0] != 'B' || b[1] != 'M') return false;
    h->pixelOffset = ReadLE32(b + 10);
    h->infoSize = ReadLE32(b + 14);
    if (h->infoSize == 12) { // the old core header: 16-bit sizes
        h->width = ReadLE16(b + 18);
        h->height = ReadLE16(b + 20);
        h->bits = ReadLE16(b + 24);
    } else {
        if (h->infoSize < 40 || size < 14 + std::size_t{h->infoSize}) return false;
        h->width = static_cast<std::int32_t>(ReadLE32(b + 18));
        h->height = static_cast<std::int32_t>(ReadLE32(b + 22));
        h->bits = ReadLE16(b + 28);
        h->compression = ReadLE32(b + 30);
        h->coloursUsed = ReadLE32(b + 46);
    }
    if (h->height < 0) {
        h->height = -h->height;
        h->topDown = true;
    }
    if (h->width <= 0 || h->height <= 0 || h->width > MaxImageSide || h->height > MaxImageSide ||
        static_cast<std::size_t>(h->width * h->height) > MaxImagePixels)
        return false;
    // Keeps size - pixelOffset below from wrapping round, as both are unsigned.
    if (h->pixelOffset >= size) return false;
    const bool paletted = h->bits == 1 || h->bits == 4 || h->bits == 8;
    if (!paletted && h->bits != 24 && h->bits != 32) return false;
    if (h->compression == RunLength8 && h->bits != 8) return false;
    if (h->compression == RunLength4 && h->bits != 4) return false;
    if (h->compression != Plain && (h->topDown || h->compression > RunLength4)) return false;
    if (h->compression == Plain) {
        // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, (72 +
        // 31) / 32 * 4 = 12 bytes. Requiring all rows here is what lets ReadPlainRow go without a
        // size check.
        const std::int64_t rowBytes = (h->width * h->bits + 31) / 32 * 4;
        if (static_cast<std::int64_t>(size - h->pixelOffset) < rowBytes * h->height) return false;
    }
    return true;
}

// The palette as 0x00BBGGRR: four bytes an entry after an info header, three after a core one.
bool ReadPalette(const std::uint8_t* b, std::size_t size, const Header& h,
                 std::vector<std::uint32_t>* palette)
{
    const std::uint32_t most = 1u << h.bits;
    // A count of 0 stands for the full palette, such as 256 entries at 8 bits.
    std::uint32_t count = h.coloursUsed == 0 ? most : h.coloursUsed;
    if (count > most) return false;
    const std::size_t entry = h.infoSize == 12 ? 3 : 4;
    const std::size_t at = 14 + std::size_t{h.infoSize};
    if (at + count * entry > size) return false;
    palette->resize(count);
    for (std::uint32_t i = 0; i < count; i++) {
        const std::uint8_t* e = b + at + i * entry;
        (*palette)[i] = std::uint32_t{e[2]} | std::uint32_t{e[1]} << 8 | std::uint32_t{e[0]} << 16;
    }
    return true;
}

// One plain row of the file into `row`, the picture's pixels left to right.
bool ReadPlainRow(const std::uint8_t* in, const Header& h, const std::vector<std::uint32_t>& pal,
                  std::uint32_t* row)
{
    const int w = static_cast<int>(h.width);
    for (int x = 0; x < w; x++) {
        if (h.bits >= 24) {
            const std::uint8_t* p = in + static_cast<std::size_t>(x) * (h.bits / 8);
            row[x] = std::uint32_t{p[2]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]} << 16;
            continue;
        }
        const int perByte = 8 / h.bits;
        const std::uint8_t byte = in[x / perByte];
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1 by
        // 0.
        const int shift = 8 - h.bits * (x % perByte + 1);
        const std::uint32_t index = (byte >> shift) & ((1u << h.bits) - 1);
        // A palette may hold fewer entries than the bit depth can address.
        if (index >= pal.size()) return false;
        row[x] = pal[index];
    }
    return true;
}

// Run-length rows, bottom row first: (count, index) runs, 0 0 ends a row, 0 1 the picture,
// 0 2 dx dy moves, 0 n takes n indexes as they stand (padded to an even count of bytes).
// Pixels no run reaches keep palette entry 0.
bool ReadRunLength(const std::uint8_t* b, std::size_t size, const Header& h,
                   const std::vector<std::uint32_t>& pal, DecodedBitmap* out)
{
    const std::int64_t w = h.width, height = h.height;
    std::fill(out->pixels.begin(), out->pixels.end(), pal.empty() ? 0u : pal[0]);
    const bool four = h.compression == RunLength4;
    std::size_t at = h.pixelOffset;
    std::int64_t x = 0, y = 0; // y counts from the bottom row
    // Pixels beyond the right edge or above the top row are dropped, yet x still advances; an
    // index outside the palette fails the picture even there.
    auto put = [&](std::uint32_t index) {
        if (index >= pal.size()) return false;
        if (x < w && y < height)
            out->pixels[static_cast<std::size_t>((height - 1 - y) * w + x)] = pal[index];
        x++;
        return true;
    };
    for (;;) {
        // Every round consumes at least these two bytes, so data without an end mark runs into
        // this test and fails instead of looping on.
        if (at + 2 > size) return false;
        const std::uint8_t count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of its byte, high first: count 5 with value
            // 0x12 gives 1 2 1 2 1.
            for (int i = 0; i < count; i++)
                if (!put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value)) return false;
            continue;
        }
        if (value == 0) { // end of the row
            x = 0;
            y++;
        } else if (value == 1) { // end of the picture
            return true;
        } else if (value == 2) {
            if (at + 2 > size) return false;
            x += b[at];
            y += b[at + 1];
            at += 2;
        } else {
            // Five 4-bit indexes fill 3 bytes, and the odd count adds one byte of padding below,
            // so the position moves on by 4.
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (at + bytes > size) return false;
            for (int i = 0; i < value; i++) {
                const std::uint8_t byte = b[at + (four ? i / 2 : i)];
                if (!put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte)) return false;
            }
            at += bytes + (bytes & 1);
        }
        if (y >= height) return true; // past the top row: nothing more can show
    }
}

} // namespace

// The picture is built aside and moved into *out at the very end, so a failed read leaves the
// caller's bitmap as it was.
bool ReadBmp(const std::uint8_t* bmp, std::size_t size, DecodedBitmap* out)
{
    Header h;
    if (!bmp || !ReadHeader(bmp, size, &h)) return false;
    std::vector<std::uint32_t> palette;
    if (h.bits <= 8 && !ReadPalette(bmp, size, h, &palette)) return false;
    const int w = static_cast<int>(h.width), height = static_cast<int>(h.height);
    DecodedBitmap picture;
    picture.width = w;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(height));
    if (h.compression != Plain) {
        if (!ReadRunLength(bmp, size, h, palette, &picture)) return false;
    } else {
        const std::size_t rowBytes = static_cast<std::size_t>((h.width * h.bits + 31) / 32 * 4);
        for (int r = 0; r < height; r++) {
            const std::uint8_t* in = bmp + h.pixelOffset + static_cast<std::size_t>(r) * rowBytes;
            // Rows are stored bottom first unless the height was negative: with 10 rows, file row
            // 0 becomes picture row 9.
            const int y = h.topDown ? r : height - 1 - r;
            if (!ReadPlainRow(in, h, palette,
                              picture.pixels.data() + static_cast<std::size_t>(y) * w))
                return false;
        }
    }
    *out = std::move(picture);
    return true;
}
