// slice_test.cpp -- one road slice drawn into the offscreen GL frame and read back: ground band
// or mountain ground line, rail points, road surface shades and marking lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/helpers/rgb_frame.h"

namespace {

constexpr Rgb Black = {0, 0, 0};

// A colour given in 0..1 as the framebuffer stores it.
Rgb Stored(double r, double g, double b)
{
    return {int(r * 255.0 + 0.5), int(g * 255.0 + 0.5), int(b * 255.0 + 0.5)};
}

// Horizontal lines at an integer row fall on a pixel boundary; a 1-pixel line lights one of
// the two rows beside it. True when either holds the colour.
bool LineAt(int x, int y, const Rgb& c) { return Near(Pixel(x, y - 1), c) || Near(Pixel(x, y), c); }

// Ground shades of the three sceneries (0..1), stripe non-zero and zero.
const double GroundStriped[4][3] = {{}, {0.129, 0.25, 0}, {0.129, 0.15, 0}, {0.129, 0.15, 0.15}};
const double GroundPlain[4][3] = {{}, {0.129, 0.31, 0}, {0.129, 0.21, 0}, {0.129, 0.21, 0.15}};

Rgb Ground(int scenery, int stripe)
{
    const double* c = stripe ? GroundStriped[scenery] : GroundPlain[scenery];
    return Stored(c[0], c[1], c[2]);
}

class SliceDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenReadBackDisplay();
        SetClearColor(0, 0, 0, 1);
    }

    void SetUp() override
    {
        AllocateTrack();
        ResetGameState();
    }

    // Draws one slice on an empty frame and reads the frame back.
    void Draw(int scenery, float centreX, int halfWidth, float screenY, float scale, int stripe,
              int marking, int sliceIndex, bool farEnd = false)
    {
        Game.scenery = scenery;
        ClearScreen();
        Begin2D();
        // Record 10 is empty: no sprites.
        DrawRoadSlice(
            {10, centreX, halfWidth, screenY, scale, stripe, marking, sliceIndex, farEnd});
        ReadWholeFrame();
    }
};

TEST_F(SliceDrawing, SurfaceShadesByMarkingSceneryAndDepth)
{
    struct Case {
        int scenery, marking, sliceIndex;
        Rgb surface; // (n - sliceIndex div 10) out of 255
    };
    const Case cases[] = {
        {1, 1, 0, {123, 125, 123}}, {1, 1, 899, {34, 36, 34}},  {1, 1, 890, {34, 36, 34}},
        {1, 1, 889, {35, 37, 35}},  {1, 1, 9, {123, 125, 123}}, {1, 1, 10, {122, 124, 122}},
        {1, 2, 0, {143, 145, 143}}, {1, 3, 0, {154, 152, 154}}, {2, 1, 0, {113, 125, 113}},
        {2, 2, 0, {133, 145, 133}}, {2, 3, 0, {124, 152, 134}}, {2, 3, 455, {79, 107, 89}},
        {3, 1, 0, {123, 125, 123}}, {3, 2, 0, {143, 145, 143}}, {3, 3, 0, {154, 152, 154}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scenery " << c.scenery << " marking " << c.marking
                                        << " slice " << c.sliceIndex);
        // Road 600 units either side of column 400 at scale 0.25: columns 250 to 550.
        Draw(c.scenery, 400, 600, 300, 0.25f, 1, c.marking, c.sliceIndex);
        EXPECT_EQ(Pixel(400, 300), c.surface);
        EXPECT_EQ(Pixel(330, 299), c.surface); // the surface line is 2 pixels wide
        EXPECT_EQ(Pixel(260, 300), c.surface);
        EXPECT_EQ(Pixel(540, 300), c.surface);
        EXPECT_EQ(Pixel(400, 301), c.scenery == 3 ? Black : Ground(c.scenery, 1));
    }
}

TEST_F(SliceDrawing, GroundBandsSpanTheScreenInTwoShades)
{
    for (int scenery : {1, 2}) {
        for (int stripe : {0, 1, 7}) {
            SCOPED_TRACE(testing::Message() << "scenery " << scenery << " stripe " << stripe);
            Draw(scenery, 400, 600, 300, 0.25f, stripe, 2, 0);
            const Rgb g = Ground(scenery, stripe != 0);
            for (int x : {0, 100, 700, 799}) {
                EXPECT_TRUE(Near(Pixel(x, 300), g)) << x << " " << Pixel(x, 300);
                EXPECT_TRUE(Near(Pixel(x, 301), g)) << x;
                EXPECT_EQ(Pixel(x, 302), Black) << x; // the band is 2 rows high
                EXPECT_EQ(Pixel(x, 299), Black) << x;
            }
        }
    }
}

TEST_F(SliceDrawing, MountainGroundLineStartsNineHundredUnitsLeftOfTheCentre)
{
    for (int stripe : {0, 1}) {
        SCOPED_TRACE(stripe);
        // u = -900 at scale 0.25 is column 175; the line runs to the right edge.
        Draw(3, 400, 600, 300, 0.25f, stripe, 0, 0);
        const Rgb g = Ground(3, stripe);
        EXPECT_EQ(Pixel(170, 300), Black);
        EXPECT_EQ(Pixel(170, 299), Black);
        EXPECT_TRUE(LineAt(180, 300, g));
        EXPECT_TRUE(Near(Pixel(400, 300), g)); // marking 0: no surface over it
        EXPECT_TRUE(LineAt(798, 300, g));
    }
    // With the centre far to the right the start moves with it: column 1000 - 450 = 550.
    Draw(3, 1000, 600, 300, 0.5f, 1, 0, 0);
    EXPECT_EQ(Pixel(540, 300), Black);
    EXPECT_TRUE(LineAt(560, 300, Ground(3, 1)));
}

TEST_F(SliceDrawing, RailPointsOnPlainStripeSegments)
{
    // At scale 0.25, u = +-800 is column 600 / 200 and heights 40, 60, 80 are 10, 15 and 20
    // pixels above row 300. Slice 0: grey is 250/255, red (250, 0.3, 0.3).
    const Rgb grey = {250, 250, 250};
    const Rgb red = Stored(250.0 / 255.0, 0.3, 0.3);
    struct Point {
        int x, y;
    };
    struct Case {
        int scenery, stripe;
        std::vector<std::pair<Point, Rgb>> lit;
        std::vector<Point> dark;
    };
    const Case cases[] = {
        {1,
         0,
         {{{600, 290}, grey},
          {{200, 290}, grey},
          {{600, 285}, red},
          {{200, 285}, red},
          {{600, 280}, grey},
          {{200, 280}, grey}},
         {}},
        {1, 1, {}, {{600, 290}, {200, 290}, {600, 285}, {200, 285}, {600, 280}, {200, 280}}},
        {1, 2, {}, {{600, 290}, {200, 285}}}, // any non-zero stripe counts as 1
        {2, 0, {}, {{600, 290}, {200, 290}, {600, 285}, {200, 285}, {600, 280}, {200, 280}}},
        {3, 0, {{{200, 290}, grey}, {{200, 280}, grey}}, {{600, 290}, {600, 280}, {200, 285}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scenery " << c.scenery << " stripe " << c.stripe);
        Draw(c.scenery, 400, 600, 300, 0.25f, c.stripe, 2, 0);
        for (const auto& [p, colour] : c.lit)
            EXPECT_TRUE(Near(Pixel(p.x, p.y), colour))
                << p.x << "," << p.y << " " << Pixel(p.x, p.y);
        for (const Point& p : c.dark)
            EXPECT_EQ(Pixel(p.x, p.y), Black) << p.x << "," << p.y;
    }

    // The rails darken with the lines: slice 899 draws grey 161/255.
    Draw(1, 400, 600, 300, 0.25f, 0, 2, 899);
    EXPECT_TRUE(Near(Pixel(600, 290), Rgb{161, 161, 161})) << Pixel(600, 290);
}

TEST_F(SliceDrawing, MarkingLinesByMarkingAndScenery)
{
    // Scale 0.5 around column 400: u = -615 is column 92.5 (kerb of marking 1), -605 is 97.5
    // (kerbs and lanes of 600..610), -710 is 45 (mountain kerbs of 700..720), -205 is 297.5 and
    // +205 502.5 (lanes). Slice 0: kerb (250, 0, 0), lane (250, 250, 250).
    const Rgb kerb = {250, 0, 0};
    const Rgb lane = {250, 250, 250};
    enum Expect { Nothing, KerbLine, LaneLine };
    struct Case {
        int scenery, marking;
        Expect at615, at605, at710, at205;
    };
    const Case cases[] = {
        {1, 1, KerbLine, Nothing, Nothing, Nothing},  {2, 1, KerbLine, Nothing, Nothing, Nothing},
        {3, 1, KerbLine, Nothing, Nothing, Nothing},  {1, 2, Nothing, KerbLine, Nothing, Nothing},
        {2, 2, Nothing, KerbLine, Nothing, Nothing},  {3, 2, Nothing, Nothing, KerbLine, Nothing},
        {1, 3, Nothing, LaneLine, Nothing, LaneLine}, {2, 3, Nothing, LaneLine, Nothing, LaneLine},
        {3, 3, Nothing, Nothing, KerbLine, LaneLine}, {1, 0, Nothing, Nothing, Nothing, Nothing},
        {1, 4, Nothing, Nothing, Nothing, Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scenery " << c.scenery << " marking " << c.marking);
        Draw(c.scenery, 400, 600, 300, 0.5f, 1, c.marking, 0);
        auto check = [&](int x, Expect e) {
            if (e == KerbLine)
                EXPECT_TRUE(LineAt(x, 300, kerb)) << "column " << x;
            else if (e == LaneLine)
                EXPECT_TRUE(LineAt(x, 300, lane)) << "column " << x;
            else
                EXPECT_FALSE(LineAt(x, 300, kerb) || LineAt(x, 300, lane)) << "column " << x;
        };
        check(92, c.at615);
        check(707, c.at615);
        check(97, c.at605);
        check(702, c.at605);
        check(45, c.at710);
        check(755, c.at710);
        check(297, c.at205);
        check(502, c.at205);
    }
}

TEST_F(SliceDrawing, WithoutMarkingOnlyTheGroundIsDrawn)
{
    // Beyond the generated track: marking 0 and halfWidth 0.
    Draw(1, 400, 0, 300, 0.25f, 1, 0, 0);
    EXPECT_TRUE(Near(Pixel(400, 300), Ground(1, 1)));
    EXPECT_TRUE(Near(Pixel(400, 299), Black) || Near(Pixel(400, 299), Ground(1, 1)));
    Draw(1, 400, 0, 300, 0.25f, 0, 0, 0);
    EXPECT_TRUE(Near(Pixel(400, 300), Ground(1, 0)));
    EXPECT_TRUE(Near(Pixel(600, 290), Rgb{250, 250, 250})); // rails still stand
}

TEST_F(SliceDrawing, CoordinatesRoundToEvenPixels)
{
    // Scale 1/16: the road edges at u = -+600 lie at columns 362.5 and 437.5, which round to
    // 362 and 438, so the surface covers columns 362 to 437.
    const Rgb surface = {143, 145, 143};
    Draw(1, 400, 600, 300, 1.0f / 16, 1, 2, 0);
    EXPECT_TRUE(Near(Pixel(361, 300), Ground(1, 1)));
    EXPECT_EQ(Pixel(362, 300), surface);
    EXPECT_EQ(Pixel(437, 300), surface);
    EXPECT_TRUE(Near(Pixel(438, 300), Ground(1, 1)));

    // Scale 1/32 on row 301: the top rail (80 units) lies at row 298.5, which rounds to 298,
    // and its 2-pixel point lights rows 297 and 298; at row 299 it would leave row 297 dark.
    Draw(1, 400, 600, 301, 1.0f / 32, 0, 2, 0);
    EXPECT_TRUE(Near(Pixel(425, 297), Rgb{250, 250, 250})) << Pixel(425, 297);
    EXPECT_EQ(Pixel(425, 296), Black);
}

TEST_F(SliceDrawing, SpritesOnlyOnTheFarthestSliceOfASegment)
{
    // Forest reeds: 1100 x 200 units with a left edge at +1000; at scale 0.1 columns 500..610,
    // rows 280..300, with an untextured sprite showing its tint (spriteShade 1 at slice 0).
    Textures.ground[2] = 0;
    Draw(2, 400, 600, 300, 0.1f, 1, 2, 0, false);
    EXPECT_EQ(Pixel(550, 290), Black);
    Draw(2, 400, 600, 300, 0.1f, 1, 2, 0, true);
    EXPECT_EQ(Pixel(550, 290), (Rgb{255, 255, 255}));
}

} // namespace
