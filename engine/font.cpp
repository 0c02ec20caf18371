// font.cpp -- bitmap fonts: a sheet of square cells cut into one texture per character, and
// text drawn as a row of sprites
//
// A sheet is a fixed grid of 4 rows by 19 columns for the codes 32..107, read row by row from
// the top-left. GlyphTable keeps FontCodes entries per font, font by font; 0 means no glyph.
#include "engine/engine.h"
#include "platform/image.h"

#include <algorithm>
#include <climits>
#include <cstring>

TextureHandle GlyphTable[FontCount * FontCodes];

namespace {

constexpr int SheetRows = 4;
constexpr int SheetColumns = 19;
constexpr int FirstSheetCode = 32;

// Fonts and codes outside the table read as "no glyph", so they draw like any character
// without a glyph: a plain white cell.
TextureHandle Glyph(int font, int code)
{
    if (font < 0 || font >= FontCount || code < 0 || code >= FontCodes) return 0;
    return GlyphTable[font * FontCodes + code];
}

// k cells of side `cell` from the sheet's edge, kept in range for absurd cell sizes.
int CellEdge(int k, int cell)
{
    const long long edge = static_cast<long long>(k) * cell;
    return static_cast<int>(std::clamp<long long>(edge, INT_MIN, INT_MAX));
}

// A glyph is a plain sprite in a fixed white: text always shows the sheet's own colours.
void DrawGlyph(TextureHandle texture, float left, float top, float width, float height)
{
    DrawSprite(texture, left, top, width, height, 0, 1, 1, 1, 1);
}

} // namespace

void InitFontTable()
{
    for (TextureHandle& entry : GlyphTable)
        entry = 0;
}

// A font number outside the table is ignored: nothing is decoded and no texture is made.
void LoadFont(int font, const void* sheet, std::uint32_t sheetSize, int flip, int cell)
{
    if (font < 0 || font >= FontCount) return;
    DecodeBitmap(SheetImage, sheet, sheetSize);
    int n = 0;
    for (int j = 0; j < SheetRows; ++j) {
        for (int k = 0; k < SheetColumns; ++k) {
            CopyImageRect(SheetImage, WorkImage, CellEdge(k, cell), CellEdge(j, cell), cell, cell);
            GlyphTable[font * FontCodes + FirstSheetCode + n] =
                MakeTexture(KeyBlack, flip, LinearFilter);
            ++n;
        }
    }
}

void DrawText(int font, const char* text, int x, int y, int cw, int ch)
{
    if (!text) return;
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 1; i <= length; ++i) {
        const int code = static_cast<unsigned char>(text[i - 1]);
        // The first character starts one width to the right of x.
        const float left = static_cast<float>(x) + static_cast<float>(i) * static_cast<float>(cw);
        DrawGlyph(Glyph(font, code), left, static_cast<float>(y), static_cast<float>(cw),
                  static_cast<float>(ch));
    }
}
