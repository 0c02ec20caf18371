// bmp_writer.cpp -- writes small BMP pictures in memory for test fixtures
#include "tests/helpers/bmp_writer.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Overwrites two bytes already in the buffer, low byte first, so 0x1234 is stored as 34 12.
// Nothing here grows the vector: it must already reach past at + 1.
void PutLE16(std::vector<std::uint8_t>& bytes, int at, std::uint16_t value)
{
    bytes[at] = static_cast<std::uint8_t>(value & 255);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace

void PutLE32(std::vector<std::uint8_t>& bytes, int at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 255);
}

std::vector<std::uint8_t> WriteBmp(const BmpPicture& picture, int bitsPerPixel, bool topDown)
{
    const int w = picture.width, h = picture.height;
    // The pixel count must be exactly w times h, because the loops below index pixels by y * w + x
    // without a further check.
    if ((bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24) ||
        picture.pixels.size() != static_cast<std::size_t>(w) * h)
        std::abort();

    std::vector<std::uint32_t> palette;
    std::vector<int> index(picture.pixels.size(), 0);
    if (bitsPerPixel != 24) {
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            auto at = std::find(palette.begin(), palette.end(), picture.pixels[i]);
            if (at == palette.end()) {
                palette.push_back(picture.pixels[i]);
                // push_back may move the vector's storage and leave the old iterator dangling, so
                // it is taken afresh before the index is worked out from it.
                at = palette.end() - 1;
            }
            index[i] = static_cast<int>(at - palette.begin());
        }
        // Checked once the whole picture is scanned: 1 << 4 allows 16 colours, 1 << 8 allows 256.
        // Past this point every index fits its nibble or byte.
        if (palette.size() > (std::size_t{1} << bitsPerPixel)) std::abort();
    }

    // Rounds the row's bits up to whole 32-bit words. Five pixels at 4 bits are 20 bits, (20 + 31)
    // / 32 * 4 = 4 bytes; three at 24 bits are 72 bits and take 12 bytes.
    const int rowBytes = (w * bitsPerPixel + 31) / 32 * 4;
    const int pixelOffset = 14 + 40 + static_cast<int>(palette.size()) * 4;
    const int fileSize = pixelOffset + rowBytes * h;
    // The zero fill matters: row padding, the compression field and each palette entry's fourth
    // byte are never written later, and the 4-bit case ORs into these bytes.
    std::vector<std::uint8_t> bmp(static_cast<std::size_t>(fileSize), 0);

    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLE32(bmp, BmpOffset::FileSize, static_cast<std::uint32_t>(fileSize));
    PutLE32(bmp, BmpOffset::PixelOffset, static_cast<std::uint32_t>(pixelOffset));
    PutLE32(bmp, BmpOffset::InfoSize, 40);
    PutLE32(bmp, BmpOffset::Width, static_cast<std::uint32_t>(w));
    // A negative height is how a BMP marks top-down rows; the cast stores it in two's complement,
    // so -2 becomes FE FF FF FF.
    PutLE32(bmp, BmpOffset::Height, static_cast<std::uint32_t>(topDown ? -h : h));
    PutLE16(bmp, 26, 1); // planes
    PutLE16(bmp, BmpOffset::BitsPerPixel, static_cast<std::uint16_t>(bitsPerPixel));
    PutLE32(bmp, 34, static_cast<std::uint32_t>(rowBytes * h)); // image size
    PutLE32(bmp, 38, 2835);                                     // 72 dpi
    PutLE32(bmp, 42, 2835);
    PutLE32(bmp, BmpOffset::ColoursUsed, static_cast<std::uint32_t>(palette.size()));

    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::uint32_t c = palette[i];
        std::uint8_t* entry = &bmp[BmpOffset::Palette + 4 * i];
        entry[0] = static_cast<std::uint8_t>((c >> 16) & 255); // blue, green, red, reserved
        entry[1] = static_cast<std::uint8_t>((c >> 8) & 255);
        entry[2] = static_cast<std::uint8_t>(c & 255);
    }

    for (int y = 0; y < h; ++y) {
        // With h = 3, picture row 0 lands in file row 2 when bottom-up and in file row 0 when
        // top-down.
        const int fileRow = topDown ? y : h - 1 - y;
        std::uint8_t* row = &bmp[static_cast<std::size_t>(pixelOffset + fileRow * rowBytes)];
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            if (bitsPerPixel == 24) {
                const std::uint32_t c = picture.pixels[i];
                row[3 * x] = static_cast<std::uint8_t>((c >> 16) & 255);
                row[3 * x + 1] = static_cast<std::uint8_t>((c >> 8) & 255);
                row[3 * x + 2] = static_cast<std::uint8_t>(c & 255);
            } else if (bitsPerPixel == 8) {
                row[x] = static_cast<std::uint8_t>(index[i]);
            } else { // two pixels a byte, the left one in the high nibble
                // OR keeps the left pixel when the right one arrives: indices 3 and 10 give 0x30,
                // then 0x3A. An odd width leaves the last low nibble 0.
                row[x / 2] =
                    static_cast<std::uint8_t>(row[x / 2] | (x % 2 == 0 ? index[i] << 4 : index[i]));
            }
        }
    }
    return bmp;
}
