// bmp_writer.h -- writes small BMP pictures in memory for test fixtures: 4-bit and 8-bit
// palettes or 24-bit colour, rows bottom-up (the usual order) or top-down
#pragma once

#include <cstdint>
#include <vector>

// A picture as the image facility reports it: colours 0x00BBGGRR, row by row from the top.
struct BmpPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Encodes `picture` as a BMP file with a 40-byte information header and rows padded to four
// bytes. For 4 and 8 bits the palette holds the picture's distinct colours in order of first
// appearance (at most 16 or 256; more is a programming error and aborts). bitsPerPixel is
// 4, 8 or 24.
std::vector<std::uint8_t> WriteBmp(const BmpPicture& picture, int bitsPerPixel,
                                   bool topDown = false);

// Byte offsets into a file made by WriteBmp, for tests that corrupt a header on purpose.
namespace BmpOffset {
constexpr int FileSize = 2;
constexpr int PixelOffset = 10;
constexpr int InfoSize = 14;
constexpr int Width = 18;
constexpr int Height = 22;
constexpr int BitsPerPixel = 28;
constexpr int Compression = 30;
constexpr int ColoursUsed = 46;
constexpr int Palette = 54;
} // namespace BmpOffset

// Stores a little-endian 32-bit value at bytes[at].
void PutLE32(std::vector<std::uint8_t>& bytes, int at, std::uint32_t value);
