// font_test.cpp -- bitmap fonts cut from a sheet and text drawn on a real GL context
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/image.h"
#include "tests/helpers/gl_fixture.h"

namespace {

constexpr int Cell = 4;

// The colour of sheet cell n (code 32 + n). The space (n 0) and the codes 91..107 are black,
// as on the game's sheet, so their glyphs are fully transparent.
std::uint32_t CellColour(int n)
{
    if (n == 0 || n >= 91 - 32) return Black;
    const auto r = static_cast<std::uint32_t>(40 + 2 * n);
    const auto g = static_cast<std::uint32_t>(200 - 2 * n);
    const auto b = static_cast<std::uint32_t>(7 + 3 * n);
    return r | g << 8 | b << 16;
}
std::uint32_t CodeColour(char c) { return CellColour(c - 32); }

// 'F' (row 2, column 0) has four quadrants instead of one colour, to show orientation.
constexpr int QuadrantCell = 'F' - 32;
const std::uint32_t QuadrantColours[4] = {Red, Green, Blue, White}; // TL, TR, BL, BR

// A 19 x 4 grid of cells of side 4, plus a spare pixel row as on the game's sheet.
std::vector<std::uint8_t> MakeSheet()
{
    BmpPicture sheet{19 * Cell, 4 * Cell + 1, {}};
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            const int n = y / Cell * 19 + x / Cell;
            const int quadrant = (y % Cell) / 2 * 2 + (x % Cell) / 2;
            sheet.pixels.push_back(y >= 4 * Cell       ? White
                                   : n == QuadrantCell ? QuadrantColours[quadrant]
                                                       : CellColour(n));
        }
    }
    return WriteBmp(sheet, 24);
}

TextureHandle Entry(int font, int code) { return GlyphTable[font * FontCodes + code]; }

void LoadTestFont(int font, int cell = Cell)
{
    const std::vector<std::uint8_t> sheet = MakeSheet();
    LoadFont(font, sheet.data(), static_cast<std::uint32_t>(sheet.size()), 0, cell);
}

class FontTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        InitFontTable();
        LoadTestFont(1);
    }
};

TEST_F(FontTest, LoadFillsCodes32To107WithNewGlyphs)
{
    std::set<TextureHandle> glyphs;
    for (int font = 0; font < FontCount; ++font) {
        for (int code = 0; code < FontCodes; ++code) {
            const bool loaded = font == 1 && code >= 32 && code <= 107;
            EXPECT_EQ(Entry(font, code) != 0, loaded) << "font " << font << " code " << code;
            if (loaded) glyphs.insert(Entry(font, code));
        }
    }
    EXPECT_EQ(glyphs.size(), 76u) << "every glyph is a texture of its own";

    std::vector<std::uint8_t> texels(Cell * Cell * 4);
    ReadTexture(Entry(1, 'M'), texels.data());
    const std::uint32_t m = CodeColour('M');
    EXPECT_EQ(texels[0], m & 255);
    EXPECT_EQ(texels[1], (m >> 8) & 255);
    EXPECT_EQ(texels[2], (m >> 16) & 255);
    EXPECT_EQ(texels[3], 255);
    ReadTexture(Entry(1, '['), texels.data());
    EXPECT_EQ(texels[3], 0) << "a black cell is transparent";

    int w = 0, h = 0;
    QueryImageSize(SheetImage, &w, &h);
    EXPECT_EQ(w, 19 * Cell) << "the sheet stays in SheetImage";
    EXPECT_EQ(h, 4 * Cell + 1);

    const TextureHandle before = Entry(1, 'A');
    LoadTestFont(1);
    EXPECT_NE(Entry(1, 'A'), before) << "loading again replaces the entries";
}

// The grid is always 4 x 19, stepped by the given cell: with cell 2 the last glyph (row 3,
// column 18) comes from (36, 6), which lies in cell 28 of the 4-pixel grid.
TEST_F(FontTest, SmallerCellKeepsTheGridAndLeavesTheLastCellInWorkImage)
{
    LoadTestFont(2, 2);
    int w = 0, h = 0;
    QueryImageSize(WorkImage, &w, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    BeginImageRead(WorkImage);
    EXPECT_EQ(ReadImagePixel(0, 0), CellColour(28));
    EXPECT_EQ(ReadImagePixel(1, 1), CellColour(28));
    EndImageRead();
    EXPECT_NE(Entry(2, 107), 0);
    EXPECT_EQ(Entry(2, 108), 0);
}

// Fonts outside 0..20 have no place in the table: LoadFont ignores them entirely.
TEST_F(FontTest, LoadIgnoresFontsOutsideTheTable)
{
    const std::vector<TextureHandle> before(GlyphTable, GlyphTable + FontCount * FontCodes);
    const std::vector<std::uint8_t> marker = WriteBmp(BmpPicture{1, 1, {White}}, 24);
    DecodeBitmap(SheetImage, marker.data(), marker.size());
    for (int font : {-1, 21, 1000})
        LoadTestFont(font);
    EXPECT_EQ(std::vector<TextureHandle>(GlyphTable, GlyphTable + FontCount * FontCodes), before);
    int w = 0, h = 0;
    QueryImageSize(SheetImage, &w, &h);
    EXPECT_EQ(w, 1) << "nothing was decoded";
}

// "MPH" at x 70 with cells of 15 x 22: the first character starts at x + cw, so the text
// covers x 85..129 (M 85..99, P 100..114, H 115..129) and y 80..101.
TEST_F(FontTest, TextStartsOneCellRightOfX)
{
    DrawText(1, "MPH", 70, 80, 15, 22);
    const Frame f = GrabFrame();
    struct Glyph {
        char c;
        int left;
    };
    for (const Glyph g : {Glyph{'M', 85}, Glyph{'P', 100}, Glyph{'H', 115}}) {
        SCOPED_TRACE(g.c);
        for (const int x : {g.left, g.left + 7, g.left + 14})
            for (const int y : {80, 90, 101})
                EXPECT_EQ(f.At(x, y), CodeColour(g.c)) << x << ", " << y;
    }
    for (const int y : {80, 101}) {
        EXPECT_EQ(f.At(84, y), Black);
        EXPECT_EQ(f.At(130, y), Black);
    }
    EXPECT_EQ(f.At(100, 79), Black);
    EXPECT_EQ(f.At(100, 102), Black);
}

TEST_F(FontTest, GlyphsAreUprightAndUnmirrored)
{
    DrawText(1, "F", 0, 100, 40, 40);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(50, 110), QuadrantColours[0]);
    EXPECT_EQ(f.At(70, 110), QuadrantColours[1]);
    EXPECT_EQ(f.At(50, 130), QuadrantColours[2]);
    EXPECT_EQ(f.At(70, 130), QuadrantColours[3]);
}

// Transparent glyphs draw nothing but still take their cell.
TEST_F(FontTest, SpaceAndBlackGlyphsAdvance)
{
    DrawText(1, " M[A", 0, 200, 10, 10);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(15, 205), Black) << "space";
    EXPECT_EQ(f.At(25, 205), CodeColour('M'));
    EXPECT_EQ(f.At(35, 205), Black) << "'[' has a black cell";
    EXPECT_EQ(f.At(45, 205), CodeColour('A'));
}

// Characters without a glyph draw a plain white cell: codes outside the sheet, fonts never
// loaded, and codes or fonts that the table has no room for.
TEST_F(FontTest, MissingGlyphsDrawWhiteCells)
{
    struct Case {
        const char* what;
        int font;
        std::string text;
    };
    const Case cases[] = {
        {"font never loaded", 5, "A"},
        {"control code", 1, "\x01"},
        {"code 108", 1, "l"},
        {"code 200, past the table", 1, "\xC8"},
        {"font 21, past the table", 21, "A"},
        {"negative font", -1, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearScreen();
        DrawText(c.font, c.text.c_str(), 100, 300, 12, 14);
        const Frame f = GrabFrame();
        EXPECT_EQ(f.At(112, 300), White);
        EXPECT_EQ(f.At(123, 313), White);
        EXPECT_EQ(f.At(111, 305), Black);
        EXPECT_EQ(f.At(124, 305), Black);
        EXPECT_EQ(f.At(115, 314), Black);
    }
}

TEST_F(FontTest, EmptyTextDrawsNothing)
{
    DrawText(1, "", 10, 10, 20, 20);
    DrawText(1, nullptr, 10, 10, 20, 20);
    const Frame f = GrabFrame();
    int lit = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            lit += f.Lit(x, y);
    EXPECT_EQ(lit, 0);
}

TEST_F(FontTest, TextLeavesTexturingAndAlphaTestOffInWhite)
{
    DrawBox(0, 0, 1, 1, 1, 0, 0, 1);
    DrawText(1, "AB", 0, 0, 8, 8);
    const DrawingState s = ReadDrawingState();
    EXPECT_FALSE(s.texturing);
    EXPECT_FALSE(s.alphaTest);
    EXPECT_EQ(s.boundTexture, 0);
    for (const float component : s.colour)
        EXPECT_FLOAT_EQ(component, 1.0f);
}

TEST_F(FontTest, InitFontTableEmptiesEveryEntry)
{
    InitFontTable();
    for (const TextureHandle entry : GlyphTable)
        ASSERT_EQ(entry, 0);
}

} // namespace
