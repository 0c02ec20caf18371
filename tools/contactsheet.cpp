// contactsheet.cpp -- draws every built-in picture as the game's textures, at the sizes the game
// draws them, on mid-grey (so that the transparent parts show), and writes the sheet as a PNG.
//
//   contactsheet [OUT.png]          (default contactsheet.png)
//
// The pictures go through the same path as in the game: decoded into the work image, made into
// textures keyed on black with linear filtering, drawn as sprites. The car strip is cut into the
// game's 13 poses (frames 0..6 as they are, then frames 6..1 mirrored), shown in a row, and the
// dial carries the needle turned to 0, 75 and 150 as the dashboard turns it.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "platform/image.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "platform/scripted/script.h"
#include "platform/text.h"
#include "tools/shared/output.h"
#include "tools/shared/png.h"

// ---------------------------------------------------------------------------------------------
// Layout

constexpr int SheetWidth = 2260;
constexpr int SheetHeight = 1480;
constexpr int LabelW = 12; // label characters: the dashboard's label size, a little narrower
constexpr int LabelH = 18;

// ---------------------------------------------------------------------------------------------
// Helpers

// A picture made into a texture the way the game makes its single pictures.
static TextureHandle PictureTexture(const char* name)
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!FindResource(name, &data, &size)) {
        std::fprintf(stderr, "contactsheet: no built-in picture %s\n", name);
        return 0;
    }
    DecodeBitmap(WorkImage, data, size);
    return MakeTexture(KeyBlack, NoFlip, LinearFilter);
}

// A line of text with the game's font, which has capitals, digits and punctuation only: the
// text is put in capitals and '_' (no glyph) becomes '-'. DrawText starts one cell to the right
// of x, so the label is shifted back by a cell to begin at x.
static void Label(const char* text, int x, int y)
{
    char upper[128];
    std::size_t n = 0;
    for (; text[n] && n + 1 < sizeof upper; n++) {
        char c = text[n];
        upper[n] = c == '_' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    upper[n] = 0;
    DrawText(1, upper, x - LabelW, y, LabelW, LabelH);
}

// The picture at w x h pixels with its name under it.
static void Show(TextureHandle tex, const char* name, float x, float y, float w, float h)
{
    DrawSprite(tex, x, y, w, h, 0, 1, 1, 1, 1);
    Label(name, static_cast<int>(x), static_cast<int>(y + h) + 6);
}

// The dial as the dashboard draws it: 200 x 200 at (x, y), the 160 x 160 needle turned
// clockwise by value * 270 / 150 degrees about the dial's centre.
static void Gauge(TextureHandle dial, TextureHandle needle, float value, int x, int y)
{
    DrawSprite(dial, static_cast<float>(x), static_cast<float>(y), 200, 200, 0, 1, 1, 1, 1);
    PushMatrix();
    Translate(static_cast<float>(x + 100), static_cast<float>(y + 100), 0);
    Rotate(value * 270.0f / 150.0f);
    DrawSprite(needle, -80, -80, 160, 160, 0, 1, 1, 1, 1);
    PopMatrix();
    char text[16];
    IntToText(static_cast<std::int32_t>(value), 3, '0', text);
    DrawText(1, text, x + 40, y + 160, 25, 22); // where the dashboard puts its digits
}

// ---------------------------------------------------------------------------------------------
// The sheet

static void DrawSheet()
{
    static const char* Trees[] = {"tree_country1.bmp", "tree_country2.bmp",  "tree_forest1.bmp",
                                  "tree_forest2.bmp",  "tree_mountain1.bmp", "tree_mountain2.bmp"};
    // Trees: 500 x 500 track units at the nearest row, shown at 350 x 350 to fit six across.
    for (int i = 0; i < 6; i++)
        Show(PictureTexture(Trees[i]), Trees[i], 20.0f + static_cast<float>(i) * 370.0f, 20, 350,
             350);

    // Gantries 900 x 500 units, shown at 0.6 of that; the dial and needle at their own size.
    float y = 420;
    Show(PictureTexture("gantry_start.bmp"), "gantry_start.bmp", 20, y, 540, 300);
    Show(PictureTexture("gantry_goal.bmp"), "gantry_goal.bmp", 580, y, 540, 300);
    TextureHandle dial = PictureTexture("dial.bmp");
    TextureHandle needle = PictureTexture("needle.bmp");
    Gauge(dial, needle, 0, 1150, 420);
    Gauge(dial, needle, 75, 1370, 420);
    Gauge(dial, needle, 150, 1590, 420);
    Label("dial.bmp + needle.bmp at 0, 75, 150", 1150, 626);
    Show(needle, "needle.bmp", 1810, 420, 160, 160);
    Show(dial, "dial.bmp", 1990, 420, 200, 200);

    // Roadside objects at the sizes the road draws them at the nearest row.
    y = 790;
    Show(PictureTexture("post.bmp"), "post.bmp", 20, y + 130, 100, 100);
    Show(PictureTexture("chevron_right.bmp"), "chevron_right.bmp", 150, y, 230, 230);
    Show(PictureTexture("chevron_left.bmp"), "chevron_left.bmp", 410, y, 230, 230);
    Show(PictureTexture("keep_right.bmp"), "keep_right.bmp", 660, y + 100, 130, 130);
    Show(PictureTexture("keep_left.bmp"), "keep_left.bmp", 840, y + 100, 130, 130);
    // The sky fills the 800 x 600 screen; shown at a third of that.
    Show(PictureTexture("sky.bmp"), "sky.bmp", 1010, y + 30, 266, 200);
    // Ground pictures: 1100 wide; grass up to 233, reeds 200, rock 800 high; at 0.4 of that.
    Show(PictureTexture("ground_grass.bmp"), "ground_grass.bmp", 1290, y + 137, 440, 93);
    Show(PictureTexture("ground_reeds.bmp"), "ground_reeds.bmp", 1290, y + 10, 440, 80);
    Show(PictureTexture("ground_rock.bmp"), "ground_rock.bmp", 1760, y - 90, 440, 320);

    // The car poses 0..12, 170 x 170 as the player's car is drawn.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (FindResource("car.bmp", &data, &size)) {
        DecodeBitmap(SheetImage, data, size);
        y = 1080;
        for (int pose = 0; pose <= 12; pose++) {
            int frame = pose <= 6 ? pose : 12 - pose + 1;
            CopyImageRect(SheetImage, WorkImage, frame * 128, 0, 128, 128);
            TextureHandle car =
                MakeTexture(KeyBlack, pose <= 6 ? NoFlip : MirrorLeftRight, LinearFilter);
            float x = 20.0f + static_cast<float>(pose) * 170.0f;
            DrawSprite(car, x, y, 170, 170, 0, 1, 1, 1, 1);
            char text[8];
            std::snprintf(text, sizeof text, "%d", pose);
            Label(text, static_cast<int>(x) + 80, static_cast<int>(y) + 172);
        }
        Label("car.bmp: poses 0 to 12 (7 to 12 are frames 6 to 1 mirrored)", 20, 1275);
    }

    // The font, every drawn code, at the menu's character size and at the dashboard's.
    DrawText(1, " !\"#$%&'()*+,-./0123456789:;<=>?@", 20 - 25, 1320, 25, 22);
    DrawText(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 20 - 25, 1350, 25, 22);
    DrawText(1, "1 FUER LANDSTRASSE   MPH 079   OIL 145   0000012345", 20 - 15, 1385, 15, 22);
    Label("font.bmp", 20, 1420);
}

int main(int argc, char** argv)
{
    StartTool("contactsheet");
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: contactsheet [OUT.png]\n");
        return 2;
    }
    const char* out = argc > 1 ? argv[1] : "contactsheet.png";
    InitPlatform(argc, argv);
    ScriptAnswerYes(false);
    ScriptQuietVideoFailures(true);
    InitEngine();
    OpenDisplay(SheetWidth, SheetHeight, "contact sheet");
    if (!CanDrawPicture("contactsheet")) {
        CloseDisplay();
        return 1;
    }
    InitFontTable();
    const std::uint8_t* font = nullptr;
    std::size_t fontSize = 0;
    if (FindResource("font.bmp", &font, &fontSize))
        LoadFont(1, font, static_cast<std::uint32_t>(fontSize), 0, 32);

    SetClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    ClearScreen();
    Begin2D();
    DrawSheet();

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(SheetWidth) * SheetHeight * 4);
    ReadFramePixels(0, 0, SheetWidth, SheetHeight, pixels.data());
    int error = 0;
    bool written = WritePng(out, SheetWidth, SheetHeight, pixels.data(), &error);
    FlipBuffers();
    CloseDisplay();
    ReleaseAllImages();
    if (!written) {
        std::fprintf(stderr, "contactsheet: cannot write %s: %s\n", out, std::strerror(error));
        return 1;
    }
    std::fprintf(stderr, "%s: %d x %d\n", out, SheetWidth, SheetHeight);
    return 0;
}
