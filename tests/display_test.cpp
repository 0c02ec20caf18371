// display_test.cpp -- the display on a real offscreen GL context: the 2D pixel projection,
// frame-to-frame state, the effect angle, the full-screen question and a window of another size
#include <gtest/gtest.h>

#include <utility>

#include "engine/engine.h"
#include "platform/program.h"
#include "platform/scripted/script.h"
#include "platform/window.h"

namespace {

struct Pixel {
    int r, g, b;
};

Pixel PixelAt(int x, int y)
{
    std::uint8_t p[4] = {};
    ReadFramePixels(x, y, 1, 1, p);
    return {p[0], p[1], p[2]};
}

bool IsWhite(Pixel p) { return p.r == 255 && p.g == 255 && p.b == 255; }
bool IsBlack(Pixel p) { return p.r == 0 && p.g == 0 && p.b == 0; }

// One display for the whole suite, opened windowed, as the game opens it.
class Display : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static char name[] = "display_test";
        static char* argv[] = {name, nullptr};
        InitPlatform(1, argv);
        InitEngine();
        ScriptAnswerYes(false);
        ASSERT_EQ(OpenDisplay(800, 600, "t"), 0);
    }
    static void TearDownTestSuite() { CloseDisplay(); }

    void SetUp() override
    {
        SetClearColor(0, 0, 0, 1);
        ClearScreen();
        Begin2D();
    }
};

TEST_F(Display, OnePixelBoxLightsExactlyTheCornerPixel)
{
    struct Case {
        int x, y;
    } cases[] = {{0, 0}, {0, 599}, {799, 0}, {799, 599}, {400, 300}};
    for (const Case& c : cases) {
        ClearScreen();
        Begin2D();
        DrawBox(c.x, c.y, 1, 1, 1, 1, 1, 1);
        SCOPED_TRACE(testing::Message() << "box at " << c.x << "," << c.y);
        EXPECT_TRUE(IsWhite(PixelAt(c.x, c.y)));
        // Its neighbours stay clear: the box is one pixel, not shifted by one.
        const int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : around) {
            int nx = c.x + d[0], ny = c.y + d[1];
            if (nx >= 0 && nx < 800 && ny >= 0 && ny < 600) {
                EXPECT_TRUE(IsBlack(PixelAt(nx, ny))) << "neighbour " << nx << "," << ny;
            }
        }
    }
}

TEST_F(Display, TransformLeftOverDoesNotReachTheNextFrame)
{
    PushMatrix();
    Translate(100, 50, 0);
    Rotate(30);
    // The frame ends without PopMatrix.
    FlipBuffers();

    ClearScreen();
    Begin2D();
    DrawBox(0, 0, 1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(IsWhite(PixelAt(0, 0)));
    EXPECT_TRUE(IsBlack(PixelAt(100, 50)));
    PopMatrix();
}

TEST_F(Display, LaterDrawingCoversEarlierDrawing)
{
    // The display opens with depth testing on; in 2D a second box at the same depth must win.
    DrawBox(10, 10, 4, 4, 1, 0, 0, 1);
    DrawBox(10, 10, 4, 4, 0, 1, 0, 1);
    Pixel p = PixelAt(11, 11);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.g, 255);
}

TEST_F(Display, ClearScreenFillsWithTheClearColour)
{
    SetClearColor(0.2f, 0.1f, 0.25f, 1.0f);
    ClearScreen();
    for (Pixel p : {PixelAt(0, 0), PixelAt(799, 599), PixelAt(400, 300)}) {
        EXPECT_EQ(p.r, 51);
        EXPECT_NEAR(p.g, 25.5, 0.6);
        EXPECT_NEAR(p.b, 63.75, 0.6);
    }
}

TEST_F(Display, EffectAngleStepsOncePerClearAndWrapsAfter360)
{
    Engine.effectAngle = 0;
    for (int i = 1; i <= 359; i++) {
        ClearScreen();
        ASSERT_EQ(Engine.effectAngle, i);
    }
    ClearScreen();
    EXPECT_EQ(Engine.effectAngle, 0);
    ClearScreen();
    EXPECT_EQ(Engine.effectAngle, 1);
}

TEST_F(Display, ReadBackIsTopRowFirst)
{
    // A 1 x 3 column: white at the top, red, green at the bottom.
    DrawBox(5, 20, 1, 1, 1, 1, 1, 1);
    DrawBox(5, 21, 1, 1, 1, 0, 0, 1);
    DrawBox(5, 22, 1, 1, 0, 1, 0, 1);
    std::uint8_t p[12] = {};
    ReadFramePixels(5, 20, 1, 3, p);
    EXPECT_EQ((p[0] << 16) | (p[1] << 8) | p[2], 0xFFFFFF);
    EXPECT_EQ((p[4] << 16) | (p[5] << 8) | p[6], 0xFF0000);
    EXPECT_EQ((p[8] << 16) | (p[9] << 8) | p[10], 0x00FF00);
}

// ---------------------------------------------------------------------------------------------
// The full-screen question

class OpeningDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptClearBoxes();
        ScriptAnswerYes(false);
        ScriptOfferFullscreen(false);
    }
    void TearDown() override
    {
        CloseDisplay();
        ScriptAnswerYes(false);
        ScriptOfferFullscreen(false);
    }
};

TEST_F(OpeningDisplay, QuestionNamesTheTitleAndNoGivesACaptionedWindow)
{
    int hidden = ScriptHiddenCursorCount();
    EXPECT_EQ(OpenDisplay(800, 600, "my title"), 0);
    ASSERT_EQ(ScriptedBoxes().size(), 1u);
    EXPECT_TRUE(ScriptedBoxes()[0].question);
    EXPECT_EQ(ScriptedBoxes()[0].caption, "my title");
    EXPECT_EQ(ScriptedBoxes()[0].text, "Fullscreen?");
    EXPECT_EQ(ScriptWindowStyle(), WindowCaptioned);
    EXPECT_EQ(ScriptHiddenCursorCount(), hidden);
    EXPECT_NE(NativeWindowOf(0), nullptr);
}

// With the mode the screen switches; without it the window covers the desktop as it is. Either
// way the game runs full screen.
TEST_F(OpeningDisplay, YesGoesFullScreenAndHidesTheCursorOnceWithOrWithoutTheMode)
{
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "mode offered" : "mode refused");
        ScriptAnswerYes(true);
        ScriptOfferFullscreen(offered);
        int hidden = ScriptHiddenCursorCount();
        EXPECT_EQ(OpenDisplay(800, 600, "t"), 1);
        EXPECT_EQ(ScriptWindowStyle(), WindowFullscreen);
        EXPECT_EQ(ScriptHiddenCursorCount(), hidden + 1);
        EXPECT_NE(NativeWindowOf(0), nullptr);
        CloseDisplay();
    }
}

// ---------------------------------------------------------------------------------------------
// A window of another size: the picture is still drawn, and read back, at 800 x 600

class ScaledDisplay : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override
    {
        ScriptAnswerYes(false);
        ScriptUseSurfaceSize(GetParam().first, GetParam().second);
        ASSERT_EQ(OpenDisplay(800, 600, "t"), 0);
    }
    void TearDown() override
    {
        CloseDisplay();
        ScriptUseSurfaceSize(0, 0);
    }
};

TEST_P(ScaledDisplay, PictureKeepsItsPixelsFrameAfterFrame)
{
    for (int frame = 0; frame < 2; frame++) {
        SetClearColor(0, 0, 0, 1);
        ClearScreen();
        Begin2D();
        const int corners[4][2] = {{0, 0}, {799, 0}, {0, 599}, {799, 599}};
        for (const auto& c : corners)
            DrawBox(c[0], c[1], 1, 1, 1, 1, 1, 1);
        for (const auto& c : corners) {
            SCOPED_TRACE(testing::Message()
                         << "frame " << frame << ", corner " << c[0] << "," << c[1]);
            EXPECT_TRUE(IsWhite(PixelAt(c[0], c[1])));
            EXPECT_TRUE(IsBlack(PixelAt(c[0] == 0 ? 1 : 798, c[1])));
        }
        // Presenting scales the picture into the window and leaves the picture as it was.
        FlipBuffers();
        EXPECT_TRUE(IsWhite(PixelAt(799, 599)));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledDisplay,
                         testing::Values(std::pair{1280, 1024}, std::pair{640, 480},
                                         std::pair{300, 500}));

} // namespace
