// gl_fixture.cpp -- a real OpenGL context for engine tests
#include "tests/helpers/gl_fixture.h"

#include "engine/engine.h"
#include "platform/image.h"

namespace {

void OpenTestDisplay()
{
    // Set only after all three calls have returned, and kept for the life of the process, so later
    // tests skip them.
    static bool open = false;
    if (open) return;
    InitEngine();
    OpenDisplay(TestDisplayWidth, TestDisplayHeight, "test");
    InitFontTable();
    open = true;
}

} // namespace

std::uint32_t Frame::At(int x, int y) const
{
    // Must come before the indexing, where a negative coordinate would wrap to a huge offset. The
    // 0 returned equals Black, so Lit is false out there.
    if (x < 0 || y < 0 || x >= TestDisplayWidth || y >= TestDisplayHeight) return 0;
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * TestDisplayWidth + x) * 4];
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

Frame GrabFrame()
{
    Frame frame;
    // ReadFramePixels gets only a bare pointer, so the vector must have its full 800 * 600 * 4
    // bytes beforehand.
    frame.rgba.resize(static_cast<std::size_t>(TestDisplayWidth) * TestDisplayHeight * 4);
    ReadFramePixels(0, 0, TestDisplayWidth, TestDisplayHeight, frame.rgba.data());
    return frame;
}

void GLTest::SetUp()
{
    OpenTestDisplay();
    SetClearColor(0, 0, 0, 1);
    ClearScreen();
    Begin2D();
    Engine.effectAngle = 0;
}

int TextureOf(const BmpPicture& picture, std::uint32_t keyColour, int flip, int filter)
{
    const std::vector<std::uint8_t> bmp = WriteBmp(picture, 24);
    // WorkImage is shared: each call replaces the picture in it, and MakeTexture works from it
    // without being handed it.
    DecodeBitmap(WorkImage, bmp.data(), bmp.size());
    return MakeTexture(keyColour, flip, filter);
}

BmpPicture Quadrants(int w, int h, std::uint32_t tl, std::uint32_t tr, std::uint32_t bl,
                     std::uint32_t br)
{
    BmpPicture p{w, h, {}};
    // Halves round down, so a width of 5 gives two left columns and three right ones.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back(y < h / 2 ? (x < w / 2 ? tl : tr) : (x < w / 2 ? bl : br));
    return p;
}
