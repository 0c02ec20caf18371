// font.cpp -- bitmap fonts and text (work in progress)
#include "engine/engine.h"

TextureHandle GlyphTable[FontCount * FontCodes];
void InitFontTable() {}
void LoadFont(int, const void*, std::uint32_t, int, int) {}
void DrawText(int, const char*, int, int, int, int) {}
