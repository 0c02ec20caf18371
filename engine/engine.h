// engine.h -- the graphics engine: display and frame pacing, textures, sprites and primitives,
// bitmap fonts. A thin immediate-mode layer over OpenGL; the only code that talks GL.
#pragma once

#include <cstdint>

using TextureHandle = int; // OpenGL texture name; 0 means none

constexpr int WorkImage = 1000; // the image MakeTexture reads
constexpr int SheetImage = 999; // a sheet whose cells are copied into WorkImage

// ---------------------------------------------------------------------------------------------
// Display (display.cpp)

struct EngineState {
    int displayWidth = 0;
    int displayHeight = 0;
    bool contextOpen = false;
    float defaultPointSize = 2.0f;
    float defaultLineWidth = 2.0f;
    int effectAngle = 0; // whole degrees 0..359, advanced by ClearScreen
};
extern EngineState Engine;

void InitEngine();
// Asks "Fullscreen?", opens window 0 and the GL context. 1 full screen, 0 windowed.
int OpenDisplay(int width, int height, const char* title);
void SetClearColor(float r, float g, float b, float a);
void ClearScreen();
void Begin2D();
// Hands what has been drawn so far to the GL and has it start drawing now, rather than when the
// frame is presented: a software renderer then fills pixels for the first part of a frame while
// the program works out the rest.
void SendDrawing();
void FlipBuffers();
void CloseDisplay();
// Reads the w x h pixels at (x, y) of the picture being drawn (the back buffer), top row first,
// 4 bytes a pixel (red, green, blue, alpha): for screenshots and tests.
void ReadFramePixels(int x, int y, int w, int h, std::uint8_t* rgba);

// ---------------------------------------------------------------------------------------------
// Textures (texture.cpp)

// Texels of WorkImage in the colour keyColour become transparent; KeyBlack keys out black.
constexpr std::uint32_t KeyBlack = 0;
// How MakeTexture walks the picture.
constexpr int NoFlip = 0;
constexpr int MirrorLeftRight = 1;
constexpr int MirrorTopBottom = 2;
constexpr int MirrorBoth = 3;
// How MakeTexture filters: nearest texel, linear, linear with mipmaps (no transparency), or
// face 0..5 of the bound cube map (FirstCubeFace + face; no texture of its own is made).
constexpr int NearestFilter = 0;
constexpr int LinearFilter = 1;
constexpr int MipmapFilter = 2;
constexpr int FirstCubeFace = 10;
constexpr int CubeFaces = 6;

TextureHandle MakeTexture(std::uint32_t keyColour, int flip, int filter);
// For tests and tools: the level-0 size and texels (red, green, blue, alpha; rows of width
// texels) of a texture. The 2D texture binding is left as it was.
void QueryTextureSize(TextureHandle texture, int* width, int* height);
void ReadTexture(TextureHandle texture, std::uint8_t* rgba);

// ---------------------------------------------------------------------------------------------
// Sprites (sprite.cpp), primitives (primitives.cpp) and the transform (transform.cpp)

void DrawSprite(TextureHandle texture, float x, float y, float w, float h, int effect, float r,
                float g, float b, float a);
void DrawBox(int x, int y, int w, int h, float r, float g, float b, float a);
void DrawPoint(int x, int y, float r, float g, float b, float a, float size);
void DrawLine(int x1, int y1, int x2, int y2, float r, float g, float b, float a, float width);
void PushMatrix();
void Translate(float x, float y, float z);
void Rotate(float angle);
void PopMatrix();

// For the benchmarks that record what a frame draws: a watcher told of every drawing call above
// and of Begin2D, with the arguments as given. It is told before the engine carries a call out,
// and of Begin2D after, so that it may move the transform the frame starts from. nullptr: none.
struct DrawingCall {
    enum Kind { Sprite, Box, Point, Line, Push, Pop, Translate, Rotate, Begin2D } kind = Sprite;
    TextureHandle texture = 0; // Sprite
    int effect = 0;            // Sprite
    float x = 0, y = 0;        // Sprite and Box: the top-left corner; Point; Line: the first end;
                               // Translate
    float x2 = 0, y2 = 0;      // Line: the second end
    float w = 0, h = 0;        // Sprite and Box
    float z = 0;               // Translate
    float angle = 0;           // Rotate
    float rgba[4] = {};        // Sprite, Box, Point, Line
    float size = 0;            // Point: its size; Line: its width
};
using DrawingWatcher = void (*)(const DrawingCall& call);
void WatchDrawing(DrawingWatcher watcher);

// For tests: the GL state that the drawing operations leave behind.
struct DrawingState {
    int boundTexture; // 2D texture binding
    bool texturing;   // GL_TEXTURE_2D enabled
    bool alphaTest;
    float colour[4]; // current colour
    float pointSize;
    float lineWidth;
};
DrawingState ReadDrawingState();

// ---------------------------------------------------------------------------------------------
// The drawing batch (batch.cpp)

// Sprites, boxes, points and lines are collected and handed to the GL in few draws; every engine
// operation that draws otherwise, changes the transform, reads pixels or presents hands them over
// first. Code that reads or presents the picture by other means calls this first, and so does
// code that changes a texture a pending sprite may use. With FROSTRALLY_CHECK_BATCH=1 in the
// environment each batch is also drawn one primitive at a time and compared, and the program
// stops at the first pixel that differs, saying where.
void FlushDrawing();

// ---------------------------------------------------------------------------------------------
// Bitmap fonts and text (font.cpp)

constexpr int FontCount = 21;
constexpr int FontCodes = 121;
extern TextureHandle GlyphTable[FontCount * FontCodes];

void InitFontTable();
void LoadFont(int font, const void* sheet, std::uint32_t sheetSize, int flip, int cell);
void DrawText(int font, const char* text, int x, int y, int cw, int ch);
