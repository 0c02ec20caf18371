// testscene.cpp -- draws one 800 x 600 frame with every drawing operation of the engine and
// saves it as a PNG: a gauge (dial, needle turned with PushMatrix/Translate/Rotate, "MPH"),
// sprites with every effect, keyed and tinted sprites, text, boxes, lines and points.
//
//   testscene [OUT.png] [--angle DEGREES] [--needle DEGREES]
//
// --angle sets EffectAngle for the animated effects (default 30); --needle turns the needle
// (default 90, a quarter turn clockwise). The built-in pictures and font are used.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/image.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "platform/scripted/script.h"
#include "tools/shared/number.h"
#include "tools/shared/output.h"
#include "tools/shared/png.h"

// ---------------------------------------------------------------------------------------------
// State

static struct {
    std::string out = "testscene.png";
    int angle = 30;
    float needle = 90;
} Options;

// ---------------------------------------------------------------------------------------------
// Helpers

// A built-in picture made into a texture the way the game makes them: key black, linear.
static TextureHandle BuiltInTexture(const char* name, int flip = 0)
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!FindResource(name, &data, &size))
        std::fprintf(stderr, "testscene: no built-in %s\n", name);
    DecodeBitmap(WorkImage, data, size);
    return MakeTexture(KeyBlack, flip, LinearFilter);
}

// A 64 x 64 picture that shows its orientation: red top-left, green top-right, blue
// bottom-left, white bottom-right, with a black (transparent) square in the middle and a
// yellow mark in the top-left corner.
static TextureHandle OrientationTexture()
{
    // Put together as a BMP in memory so that it goes the same way as every picture.
    constexpr int Side = 64;
    const int rowBytes = Side * 3;
    std::vector<std::uint8_t> bmp(54 + static_cast<std::size_t>(rowBytes) * Side, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, Side);
    put32(22, static_cast<std::uint32_t>(-Side)); // top-down rows
    bmp[26] = 1;
    bmp[28] = 24;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            std::uint32_t c = y < Side / 2 ? (x < Side / 2 ? 0x0000FF : 0x00FF00)
                                           : (x < Side / 2 ? 0xFF0000 : 0xFFFFFF);
            if (x >= 24 && x < 40 && y >= 24 && y < 40) c = 0;
            if (x < 12 && y < 12) c = 0x00FFFF;
            std::uint8_t* p = &bmp[54 + static_cast<std::size_t>(y * rowBytes + x * 3)];
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
        }
    }
    DecodeBitmap(WorkImage, bmp.data(), bmp.size());
    return MakeTexture(KeyBlack, NoFlip, LinearFilter);
}

[[noreturn]] static void Usage()
{
    std::fprintf(stderr, "usage: testscene [OUT.png] [--angle DEGREES] [--needle DEGREES]\n");
    std::exit(2);
}

static void ParseArguments(int argc, char** argv)
{
    bool named = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--angle") == 0 && i + 1 < argc) {
            long angle = WholeArgument("testscene", "--angle", argv[++i], -3600, 3600);
            Options.angle = static_cast<int>((angle % 360 + 360) % 360);
        } else if (std::strcmp(argv[i], "--needle") == 0 && i + 1 < argc) {
            Options.needle =
                static_cast<float>(NumberArgument("testscene", "--needle", argv[++i], -3600, 3600));
        } else if (argv[i][0] == '-' || named) {
            Usage(); // an option it does not know, or a second picture
        } else {
            Options.out = argv[i];
            named = true;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The scene

static void DrawScene(TextureHandle probe, TextureHandle dial, TextureHandle needle,
                      TextureHandle tree, TextureHandle car, TextureHandle carMirrored)
{
    // Top left: a speed gauge as the dashboard draws it.
    DrawSprite(dial, 30, 30, 160, 160, 0, 1, 1, 1, 1);
    PushMatrix();
    Translate(110, 110, 0);
    Rotate(Options.needle);
    DrawSprite(needle, -80, -80, 160, 160, 0, 1, 0.2f, 0.2f, 1);
    PopMatrix();
    DrawText(1, "MPH", 70, 80, 15, 22);

    // Top middle: boxes, lines of widths 1, 2, 4, 8 and points of sizes 1, 2, 4, 8.
    DrawBox(220, 30, 100, 60, 1, 0, 0, 1);
    DrawBox(250, 60, 100, 60, 0, 0.6f, 0, 1);
    for (int i = 0; i < 4; ++i) {
        const float width = static_cast<float>(1 << i);
        DrawLine(380, 30 + 25 * i, 520, 50 + 25 * i, 1, 1, 0, 1, width);
        DrawPoint(550 + 25 * i, 60, 0, 1, 1, 1, width);
    }
    DrawLine(550, 100, 650, 130, 1, 0.5f, 0, 1, 2); // left at the default width of 2

    // Top right: a keyed sprite over a red box, and the same picture tinted and faded out.
    DrawBox(680, 30, 100, 100, 1, 0, 0, 1);
    DrawSprite(probe, 690, 40, 80, 80, 0, 1, 1, 1, 1);
    DrawSprite(probe, 690, 140, 40, 40, 0, 0.4f, 0.4f, 1, 1);
    DrawSprite(probe, 740, 140, 40, 40, 0, 1, 1, 1, 0.05f); // a <= 0.1: nothing

    // Middle row: effects 0 to 8 and 99 at EffectAngle, each labelled with its number.
    const int effects[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 99};
    Engine.effectAngle = Options.angle;
    for (int i = 0; i < 10; ++i) {
        const float x = 25.0f + 77.0f * static_cast<float>(i);
        char label[8];
        std::snprintf(label, sizeof label, "%d", effects[i]);
        DrawText(1, label, static_cast<int>(x) + 10, 215, 14, 16);
        DrawSprite(probe, x, 250, 60, 60, effects[i], 1, 1, 1, 1);
    }

    // Text as the menu writes it, and every glyph of the font.
    DrawText(1, "1 FUER LANDSTRASSE", 50, 350, 25, 22);
    char glyphs[20];
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 19; ++k)
            glyphs[k] = static_cast<char>(32 + row * 19 + k);
        glyphs[19] = 0;
        DrawText(1, glyphs, 20, 390 + 26 * row, 20, 24);
    }
    DrawText(1, "abc xyz", 480, 390, 20, 24); // lower case has no glyphs

    // Bottom right: a tree, and the car straight ahead as it is and mirrored.
    DrawSprite(tree, 600, 440, 120, 120, 0, 1, 1, 1, 1);
    DrawSprite(car, 460, 500, 64, 64, 0, 1, 1, 1, 1);
    DrawSprite(carMirrored, 530, 500, 64, 64, 0, 1, 1, 1, 1);
}

// ---------------------------------------------------------------------------------------------
// Entry

int main(int argc, char** argv)
{
    StartTool("testscene");
    ParseArguments(argc, argv);
    InitPlatform(argc, argv);
    InitEngine();
    ScriptQuietVideoFailures(true);
    OpenDisplay(800, 600, "testscene");
    if (!CanDrawPicture("testscene")) {
        CloseDisplay();
        return 1;
    }
    InitFontTable();

    const TextureHandle probe = OrientationTexture();
    const TextureHandle dial = BuiltInTexture("dial.bmp");
    const TextureHandle needle = BuiltInTexture("needle.bmp");
    const TextureHandle tree = BuiltInTexture("tree_country1.bmp");
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    FindResource("car.bmp", &data, &size);
    DecodeBitmap(SheetImage, data, size);
    CopyImageRect(SheetImage, WorkImage, 6 * 128, 0, 128, 128);
    const TextureHandle car = MakeTexture(KeyBlack, NoFlip, LinearFilter);
    const TextureHandle carMirrored = MakeTexture(KeyBlack, MirrorLeftRight, LinearFilter);
    if (FindResource("font.bmp", &data, &size))
        LoadFont(1, data, static_cast<std::uint32_t>(size), 0, 32);
    ReleaseAllImages();

    SetClearColor(0.2f, 0.1f, 0.25f, 1.0f);
    ClearScreen();
    Begin2D();
    DrawScene(probe, dial, needle, tree, car, carMirrored);

    std::vector<std::uint8_t> rgba(800 * 600 * 4);
    ReadFramePixels(0, 0, 800, 600, rgba.data());
    int error = 0;
    const bool written = WritePng(Options.out.c_str(), 800, 600, rgba.data(), &error);
    FlipBuffers();
    CloseDisplay();
    if (!written) {
        std::fprintf(stderr, "testscene: cannot write %s: %s\n", Options.out.c_str(),
                     std::strerror(error));
        return 1;
    }
    std::fprintf(stderr, "%s\n", Options.out.c_str());
    return 0;
}
