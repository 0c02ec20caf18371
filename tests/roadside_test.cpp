// roadside_test.cpp -- the sprites of a segment's farthest slice, drawn into the offscreen GL
// frame with one plain-coloured texture per picture and read back: which picture goes where, at
// which size, in which tint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/helpers/rgb_frame.h"

namespace {

Rgb Shaded(const Rgb& c, double shade)
{
    return {int(c.r * shade + 0.5), int(c.g * shade + 0.5), int(c.b * shade + 0.5)};
}

// Texel colours, all components even so that half shade is exact.
constexpr Rgb GrassColour = {40, 220, 40}, ReedsColour = {120, 200, 60},
              RockColour = {160, 140, 120};
constexpr Rgb CarColour = {230, 20, 20}, StartColour = {20, 40, 240}, GoalColour = {240, 200, 20};
constexpr Rgb PostColour = {250, 250, 250}, ChevronRightColour = {250, 120, 0},
              ChevronLeftColour = {0, 250, 120}, KeepRightColour = {30, 90, 250},
              KeepLeftColour = {250, 30, 190};
// Trees by picture 1..2 and scenery 1..3.
constexpr Rgb TreeColours[3][4] = {
    {},
    {{}, {0, 100, 0}, {0, 160, 60}, {60, 100, 100}},
    {{}, {100, 200, 0}, {0, 100, 160}, {160, 60, 100}},
};

TextureHandle transparent = 0;
TextureHandle groundTextures[4];

constexpr Rgb Black = {0, 0, 0};

// A sprite covering columns x0..x1 and rows y0..y1 (exclusive ends) in colour c: its corner
// pixels hold c, the pixels just outside each edge do not.
void ExpectRect(int x0, int y0, int x1, int y1, const Rgb& c)
{
    const int xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
    for (auto [x, y] : {std::pair{x0, y0}, {x1 - 1, y0}, {x0, y1 - 1}, {x1 - 1, y1 - 1}, {xm, ym}})
        EXPECT_TRUE(Near(Pixel(x, y), c))
            << "inside at " << x << "," << y << ": " << Pixel(x, y) << " not " << c;
    for (auto [x, y] : {std::pair{x0 - 1, ym}, {x1, ym}, {xm, y0 - 1}, {xm, y1}})
        if (x >= 0 && x < 800 && y >= 0 && y < 600) {
            EXPECT_FALSE(Near(Pixel(x, y), c)) << "outside at " << x << "," << y;
        }
}

void ExpectBlank(int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Pixel(x, y) != Black) {
                ADD_FAILURE() << "drawn at " << x << "," << y << ": " << Pixel(x, y);
                return;
            }
}

class Roadside : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenReadBackDisplay();
        SetClearColor(0, 0, 0, 1);
        transparent = SolidTexture(Black);
        groundTextures[1] = SolidTexture(GrassColour);
        groundTextures[2] = SolidTexture(ReedsColour);
        groundTextures[3] = SolidTexture(RockColour);
        Textures.car[6] = SolidTexture(CarColour);
        Textures.start = SolidTexture(StartColour);
        Textures.goal = SolidTexture(GoalColour);
        Textures.post = SolidTexture(PostColour);
        Textures.chevronRight = SolidTexture(ChevronRightColour);
        Textures.chevronLeft = SolidTexture(ChevronLeftColour);
        Textures.keepRight = SolidTexture(KeepRightColour);
        Textures.keepLeft = SolidTexture(KeepLeftColour);
        for (int p = 1; p <= 2; ++p)
            for (int s = 1; s <= 3; ++s)
                Textures.trees[p][s] = SolidTexture(TreeColours[p][s]);
    }

    void SetUp() override
    {
        AllocateTrack();
        ResetGameState();
        Game.scenery = Forest;
        // The ground pictures stay out of the way unless a test brings them in.
        for (int s = 1; s <= 3; ++s)
            Textures.ground[s] = transparent;
    }

    static constexpr int Segment = 7; // the record the slice shows
    TrackSegment& Seg() { return Track[Segment]; }

    // Row 500 around column 400; at scale 0.2 one track unit is a fifth of a pixel.
    void Draw(int sliceIndex = 550, float scale = 0.2f, int halfWidth = 600)
    {
        ClearScreen();
        Begin2D();
        const float shade = float(1.0 - sliceIndex / 1100.0);
        DrawRoadsideObjects({Segment, 400, halfWidth, 500, scale, 0, 0, sliceIndex, true}, shade);
        DrawWaitingTrafficCars(HUGE_VALF); // as the walk does once it has passed the car
        ReadWholeFrame();
    }
};

TEST_F(Roadside, VergeObjectsStandAtTheRoadEdges)
{
    // Slice 550 has spriteShade 0.5. Left objects end at the left edge (-halfWidth), except
    // the post, which reaches 20 units onto the road; right objects start at +halfWidth.
    struct Case {
        int left, right, halfWidth;
        int x0, x1, size; // columns and height of the expected picture
        Rgb colour;
    };
    const Case cases[] = {
        {1, 0, 600, 264, 284, 20, PostColour},         // u = -680, 100 units
        {2, 0, 600, 234, 280, 46, ChevronRightColour}, // u = -830, 230 units
        {3, 0, 600, 254, 280, 26, KeepRightColour},    // u = -730, 130 units
        {1, 0, 500, 284, 304, 20, PostColour},         // u = -580
        {0, 1, 600, 520, 540, 20, PostColour},         {0, 2, 600, 520, 566, 46, ChevronLeftColour},
        {0, 3, 600, 520, 546, 26, KeepLeftColour},     {0, 2, 500, 500, 546, 46, ChevronLeftColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "left " << c.left << " right " << c.right << " halfWidth " << c.halfWidth);
        Seg().leftSide = c.left;
        Seg().rightSide = c.right;
        Draw(550, 0.2f, c.halfWidth);
        ExpectRect(c.x0, 500 - c.size, c.x1, 500, Shaded(c.colour, 0.5));
    }

    // Other values draw nothing.
    for (int kind : {0, 4, -1}) {
        Seg().leftSide = kind;
        Seg().rightSide = kind;
        Draw();
        ExpectBlank(150, 400, 650, 520);
    }
}

TEST_F(Roadside, TreesByGroupKindAndScenery)
{
    struct Case {
        int scenery, group, kind, offset;
        int x0, x1, height; // pixels at scale 0.2
        Rgb colour;
    };
    const Case cases[] = {
        {2, 1, 1, 700, 540, 640, 100, TreeColours[1][2]}, // 500 x 500, right of the road
        {2, 1, 2, 700, 540, 646, 126, TreeColours[1][2]}, // 530 x 630
        {2, 1, 3, 700, 540, 640, 120, TreeColours[2][2]}, // 500 x 600 in groups 1 and 2
        {2, 1, 4, 700, 540, 646, 126, TreeColours[2][2]},
        {2, 3, 3, 1200, 640, 740, 100, TreeColours[2][2]}, // 500 x 500 in groups 3 and 4
        {2, 2, 3, 1400, 120, 220, 120, TreeColours[2][2]}, // left: u = -1400
        // a left tree reaches onto the road: -1100 + 530 = -570, inside the edge at -600
        {2, 2, 2, 1100, 180, 286, 126, TreeColours[1][2]},
        {2, 4, 4, 1800, 40, 146, 126, TreeColours[2][2]},
        {2, 4, 3, 1600, 80, 180, 100, TreeColours[2][2]},
        {1, 1, 1, 700, 540, 640, 100, TreeColours[1][1]},
        {3, 3, 4, 1200, 640, 746, 126, TreeColours[2][3]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scenery " << c.scenery << " group " << c.group << " kind " << c.kind);
        Seg() = TrackSegment{};
        Game.scenery = c.scenery;
        std::int32_t* kinds[] = {nullptr, &Seg().treeKind1, &Seg().treeKind2, &Seg().treeKind3,
                                 &Seg().treeKind4};
        std::int32_t* offsets[] = {nullptr, &Seg().treeOffset1, &Seg().treeOffset2,
                                   &Seg().treeOffset3, &Seg().treeOffset4};
        *kinds[c.group] = c.kind;
        *offsets[c.group] = c.offset;
        Draw();
        ExpectRect(c.x0, 500 - c.height, c.x1, 500, Shaded(c.colour, 0.5));
    }

    // Kind 0 and unknown kinds draw nothing.
    Seg() = TrackSegment{};
    Seg().treeKind1 = 5;
    Seg().treeOffset1 = 700;
    Seg().treeKind2 = 0;
    Seg().treeOffset2 = 1100;
    Draw();
    ExpectBlank(0, 350, 800, 520);
}

TEST_F(Roadside, GantriesOverTheRoad)
{
    struct Case {
        int kind, offset, x0, x1;
        Rgb colour;
    };
    const Case cases[] = {
        {2, -450, 310, 490, StartColour}, // u = -450 .. +450, within the half-width of 600
        {3, 0, 400, 580, GoalColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Seg().centreKind = c.kind;
        Seg().centreOffset = c.offset;
        Draw();
        ExpectRect(c.x0, 400, c.x1, 500, Shaded(c.colour, 0.5)); // 900 x 500 units
    }
    for (int kind : {0, 1, 4}) {
        Seg().centreKind = kind;
        Seg().centreOffset = -450;
        Draw();
        ExpectBlank(300, 390, 600, 510);
    }
}

TEST_F(Roadside, TrafficCarInFullTintAndItsWhitePoint)
{
    // 170 x 170 units (34 pixels) with its left edge at trafficOffset; its bottom edge lies
    // trafficPos x scale below the row. The white point of size 20 stands at
    // (centreX + 800 x scale, screenY - trafficPos x scale) when the slice index equals
    // trafficPos.
    struct Case {
        float pos;
        int sliceIndex;
        int y1; // bottom edge of the car
        bool point;
    };
    const Case cases[] = {
        {0.0f, 550, 500, false}, {280.0f, 550, 556, false}, {40.0f, 40, 508, true},
        {40.0f, 41, 508, false}, {40.5f, 40, 508, false}, // 40.5 x 0.2 = 8.1: the car's edge moves a tenth of a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trafficPos " << c.pos << " slice " << c.sliceIndex);
        Seg().trafficFlag = 1;
        Seg().trafficOffset = -100;
        Seg().trafficPos = c.pos;
        Draw(c.sliceIndex);
        ExpectRect(380, c.y1 - 34, 414, c.y1, CarColour);
        if (c.point) {
            // round(400 + 160) = 560, round(500 - 8) = 492: pixels 550..569 x 482..501
            ExpectRect(550, 482, 570, 502, Rgb{255, 255, 255});
        } else {
            ExpectBlank(540, 470, 580, 520);
        }
    }
    // Only trafficFlag 1 puts a car on the segment.
    for (int flag : {0, 2}) {
        Seg().trafficFlag = flag;
        Seg().trafficPos = 0.0f;
        Draw();
        ExpectBlank(360, 440, 440, 520);
    }
}

TEST_F(Roadside, GroundPicturesByScenery)
{
    for (int s = 1; s <= 3; ++s)
        Textures.ground[s] = groundTextures[s];
    // Scale 0.1: 1100 units are 110 pixels; left edges at 10 units a pixel from column 400.
    struct Case {
        int scenery, sliceIndex;
        std::vector<int> lefts; // columns of the pictures' left edges
        int top, bottom;
        std::vector<int> emptyColumns;
        Rgb colour;
    };
    const Case cases[] = {
        // grass (700 - 100) x 0.1 / 3 = 20 pixels high at slice 100
        {1, 100, {480, 220, 600, 100}, 480, 500, {350, 720}, GrassColour},
        {2, 100, {500, 200, 700, 0}, 480, 500, {350, 620}, ReedsColour},
        {3, 100, {480}, 420, 500, {220, 300, 620}, RockColour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenery);
        Game.scenery = c.scenery;
        Draw(c.sliceIndex, 0.1f);
        const Rgb colour = Shaded(c.colour, 1.0 - c.sliceIndex / 1100.0);
        for (int x0 : c.lefts)
            ExpectRect(x0, c.top, std::min(x0 + 110, 800), c.bottom, colour);
        for (int x : c.emptyColumns)
            EXPECT_EQ(Pixel(x, (c.top + c.bottom) / 2), Black) << x;
    }
}

TEST_F(Roadside, GrassShrinksToNothingAtSlice700AndHangsBelowTheRowBeyond)
{
    Textures.ground[1] = groundTextures[1];
    Game.scenery = CountryRoad;
    Draw(700, 0.1f);
    ExpectBlank(0, 400, 800, 560);

    // Slice 899: (700 - 899) x 0.1 / 3 = -6.63 pixels, so the picture reaches from the row
    // down to row 506.6; its shade is 1 - 899/1100.
    Draw(899, 0.1f);
    const Rgb colour = Shaded(GrassColour, 1.0 - 899.0 / 1100.0);
    EXPECT_TRUE(Near(Pixel(530, 500), colour)) << Pixel(530, 500);
    EXPECT_TRUE(Near(Pixel(530, 506), colour)) << Pixel(530, 506);
    EXPECT_EQ(Pixel(530, 507), Black);
    EXPECT_EQ(Pixel(530, 499), Black);
}

TEST_F(Roadside, LaterObjectsCoverEarlierOnes)
{
    // Order: ground, gantry, left, right, trees, and the car when the segment's slices are
    // down: it stands inside the segment, nearer than the gantry (u -450..450) on its far
    // boundary, and covers it; a group-1 tree (u from 300) covers the gantry's right part.
    Seg().trafficFlag = 1;
    Seg().trafficOffset = -100;
    Seg().centreKind = 2;
    Seg().centreOffset = -450;
    Seg().treeKind1 = 1;
    Seg().treeOffset1 = 300;
    Draw();
    EXPECT_TRUE(Near(Pixel(395, 490), CarColour));
    EXPECT_TRUE(Near(Pixel(430, 490), Shaded(StartColour, 0.5)));
    EXPECT_TRUE(Near(Pixel(480, 490), Shaded(TreeColours[1][2], 0.5)));
}

} // namespace
