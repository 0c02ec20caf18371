// texture_test.cpp -- MakeTexture on a real GL context: texel order, flips, key colour,
// filters and the state left behind
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "platform/image.h"
#include "tests/helpers/gl_fixture.h"

namespace {

struct Texel {
    std::uint8_t r, g, b, a;
    bool operator==(const Texel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Texel& t)
{
    return os << '(' << int(t.r) << ',' << int(t.g) << ',' << int(t.b) << ',' << int(t.a) << ')';
}

struct Texels {
    int w = 0, h = 0;
    std::vector<Texel> texels; // in buffer order
};
Texels ReadBack(TextureHandle texture)
{
    Texels out;
    QueryTextureSize(texture, &out.w, &out.h);
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(out.w) * out.h * 4);
    if (!rgba.empty()) ReadTexture(texture, rgba.data());
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        out.texels.push_back({rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]});
    return out;
}

constexpr Texel Keyed{0, 0, 0, 0};
constexpr Texel R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255};

// Top-left black, top-right red, bottom-left green, bottom-right blue.
const BmpPicture TwoByTwo{2, 2, {Black, Red, Green, Blue}};

using TextureTest = GLTest;

// The buffer runs over x outside and y inside, in the directions the flip picks:
// pixel (x, y) of TwoByTwo is black (0,0), red (1,0), green (0,1), blue (1,1).
TEST_F(TextureTest, TexelOrderFollowsTheFlip)
{
    struct Case {
        int flip;
        std::vector<Texel> expected;
    };
    const Texel zero{0, 0, 0, 0};
    const Case cases[] = {
        {0, {Keyed, G, R, B}}, // (0,0) (0,1) (1,0) (1,1)
        {1, {R, B, Keyed, G}}, // (1,0) (1,1) (0,0) (0,1)
        {2, {G, Keyed, B, R}}, // (0,1) (0,0) (1,1) (1,0)
        {3, {B, R, G, Keyed}}, // (1,1) (1,0) (0,1) (0,0)
        {4, {zero, zero, zero, zero}}, {-1, {zero, zero, zero, zero}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flip);
        const Texels t = ReadBack(TextureOf(TwoByTwo, 0, c.flip, 1));
        EXPECT_EQ(t.w, 2);
        EXPECT_EQ(t.h, 2);
        EXPECT_EQ(t.texels, c.expected);
    }
}

// Only a pixel equal to the key in all 32 bits turns transparent; its colour bytes stay.
TEST_F(TextureTest, KeyColourMatchesExactly)
{
    const BmpPicture picture{2, 1, {Black, 0x010000}}; // black and (0, 0, 1)
    struct Case {
        std::uint32_t key;
        Texel first, second;
    };
    const Case cases[] = {
        {0x000000, {0, 0, 0, 0}, {0, 0, 1, 255}},
        {0x010000, {0, 0, 0, 255}, {0, 0, 1, 0}},
        {0x01000000, {0, 0, 0, 255}, {0, 0, 1, 255}}, // top byte set: matches no pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key);
        const Texels t = ReadBack(TextureOf(picture, c.key, 0, 0));
        EXPECT_EQ(t.texels, (std::vector<Texel>{c.first, c.second}));
    }
}

// A 4 x 2 picture is uploaded 4 wide and 2 high from the column-ordered buffer, so texture
// row 0 holds the first four texels: pixels (0,0) (0,1) (1,0) (1,1).
TEST_F(TextureTest, NonSquarePictureKeepsColumnOrder)
{
    BmpPicture picture{4, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>(0x10 * x + y + 1));
    const Texels t = ReadBack(TextureOf(picture, 0, 0, 0));
    EXPECT_EQ(t.w, 4);
    EXPECT_EQ(t.h, 2);
    std::vector<std::uint8_t> reds;
    for (const Texel& texel : t.texels)
        reds.push_back(texel.r);
    EXPECT_EQ(reds, (std::vector<std::uint8_t>{0x01, 0x02, 0x11, 0x12, 0x21, 0x22, 0x31, 0x32}));
}

TEST_F(TextureTest, NewTextureStaysBoundWithTexturingOff)
{
    const TextureHandle a = TextureOf(TwoByTwo, 0, 0, 0);
    const TextureHandle b = TextureOf(TwoByTwo, 0, 0, 2);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    const DrawingState s = ReadDrawingState();
    EXPECT_EQ(s.boundTexture, b);
    EXPECT_FALSE(s.texturing);
}

// Cube-map faces and unknown filters give no texture and leave the 2D binding alone.
TEST_F(TextureTest, OtherFiltersReturnZero)
{
    const TextureHandle bound = TextureOf(TwoByTwo, 0, 0, 1);
    for (int filter : {10, 12, 15, 3, 9, 16, -1}) {
        EXPECT_EQ(TextureOf(TwoByTwo, 0, 0, filter), 0) << "filter " << filter;
        EXPECT_EQ(ReadDrawingState().boundTexture, bound) << "filter " << filter;
    }
}

// A 2 x 2 picture, left column red and right column green, stretched over 200 pixels:
// nearest filtering gives pure colours right up to the middle, linear filtering a blend there.
TEST_F(TextureTest, FiltersNearestAndLinearSampleDifferently)
{
    const BmpPicture picture{2, 2, {Red, Green, Red, Green}};
    DrawSprite(TextureOf(picture, 0, 0, 0), 100, 100, 200, 20, 0, 1, 1, 1, 1);
    DrawSprite(TextureOf(picture, 0, 0, 1), 100, 200, 200, 20, 0, 1, 1, 1, 1);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(195, 110), Red);
    EXPECT_EQ(f.At(205, 110), Green);
    const std::uint32_t blended = f.At(195, 210);
    EXPECT_GT(blended & 0xFF, 0x40u) << std::hex << blended;
    EXPECT_GT((blended >> 8) & 0xFF, 0x40u) << std::hex << blended;
}

// The mipmap filter uploads RGB: the key is dropped and keyed pixels show in their colour.
TEST_F(TextureTest, MipmapFilterDrawsKeyedPixelsOpaque)
{
    const BmpPicture picture = Quadrants(4, 4, Green, White, White, White);
    DrawBox(0, 0, 800, 600, 1, 0, 0, 1);
    DrawSprite(TextureOf(picture, Green, 0, 1), 100, 100, 100, 100, 0, 1, 1, 1, 1);
    DrawSprite(TextureOf(picture, Green, 0, 2), 300, 100, 100, 100, 0, 1, 1, 1, 1);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(120, 120), Red) << "filter 1: keyed, the box shows through";
    EXPECT_EQ(f.At(320, 120), Green) << "filter 2: drawn in its own colour";
    EXPECT_EQ(f.At(380, 180), White);
}

// Without a WorkImage the texture has no image, and a sprite with it shows its plain colour.
TEST_F(TextureTest, MissingWorkImageGivesAnEmptyTexture)
{
    ReleaseImage(WorkImage);
    const TextureHandle empty = MakeTexture(0, 0, 1);
    EXPECT_NE(empty, 0);
    int w = -1, h = -1;
    QueryTextureSize(empty, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    DrawSprite(empty, 10, 10, 20, 20, 0, 0, 0, 1, 1);
    EXPECT_EQ(GrabFrame().At(20, 20), Blue);
}

} // namespace
