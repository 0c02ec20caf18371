// rgb_frame.cpp -- the frame read back as (r, g, b) and the 8 x 8 test textures
#include "tests/helpers/rgb_frame.h"

#include "platform/image.h"

#include <cstdlib>

std::vector<std::uint8_t> ReadBack(800 * 600 * 4);

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The components are ints, so a difference may go negative before abs: 128 matches 127 and 129 but
// not 130.
bool Near(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
}

void OpenReadBackDisplay()
{
    InitEngine();
    OpenDisplay(800, 600, "t");
}

// Pixel looks at this copy, not at the display, so call this again after drawing and before
// checking pixels.
void ReadWholeFrame() { ReadFramePixels(0, 0, 800, 600, ReadBack.data()); }

Rgb Pixel(int x, int y)
{
    const std::uint8_t* p = &ReadBack[(std::size_t(y) * 800 + std::size_t(x)) * 4];
    return {p[0], p[1], p[2]};
}

TextureHandle PatternTexture(const std::function<Rgb(int, int)>& colourAt)
{
    // 54 is the 14-byte file header plus the 40-byte information header. A row is 8 * 3 = 24
    // bytes, already a multiple of four, so no padding is needed.
    std::uint8_t bmp[54 + 8 * 8 * 3] = {};
    auto put32 = [&](int at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = std::uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, sizeof bmp);
    put32(10, 54);
    put32(14, 40);
    put32(18, 8);
    put32(22, 8);
    // One byte is enough for this 16-bit field and the next, as the array starts zeroed.
    bmp[26] = 1;
    bmp[28] = 24;
    put32(34, 8 * 8 * 3);
    for (int row = 0; row < 8; ++row) { // BMP rows run from the bottom up
        for (int x = 0; x < 8; ++x) {
            const Rgb c = colourAt(x, 7 - row);
            std::uint8_t* p = &bmp[54 + (row * 8 + x) * 3];
            // Blue comes first in the file. Components should be 0 to 255, since the cast keeps
            // only the low byte.
            p[0] = std::uint8_t(c.b);
            p[1] = std::uint8_t(c.g);
            p[2] = std::uint8_t(c.r);
        }
    }
    DecodeBitmap(WorkImage, bmp, sizeof bmp);
    return MakeTexture(KeyBlack, NoFlip, NearestFilter);
}

TextureHandle SolidTexture(const Rgb& c)
{
    // Capturing c by reference is fine because PatternTexture makes its last call to the lambda
    // before returning.
    return PatternTexture([&c](int, int) { return c; });
}
