// roadside_test.cpp -- the sprites of a segment's farthest slice, drawn into the offscreen GL
// frame with one plain-coloured texture per picture and read back: which picture goes where, at
// which size, in which tint.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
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
        // The walk goes on to the next segment at the same row: a waiting car stands on it.
        DrawWaitingTrafficCars(
            {Segment - 1, 400, halfWidth, 500, scale, 0, 0, sliceIndex - 1, false, 299.0f});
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
    // 170 x 170 units (34 pixels) with its left edge at trafficOffset, standing on the slice
    // that reached it (Draw's second slice, row 500). The white point of size 20 stands at
    // (centreX + 800 x scale, screenY - trafficPos x scale) of the far slice when the slice
    // index equals trafficPos.
    struct Case {
        float pos;
        int sliceIndex;
        bool point;
    };
    const Case cases[] = {
        {0.0f, 550, false}, {280.0f, 550, false}, {40.0f, 40, true},
        {40.0f, 41, false}, {40.5f, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "trafficPos " << c.pos << " slice " << c.sliceIndex);
        Seg().trafficFlag = 1;
        Seg().trafficOffset = -100;
        Seg().trafficPos = c.pos;
        Draw(c.sliceIndex);
        ExpectRect(380, 466, 414, 500, CarColour);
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

// The car at trafficPos 120 of its segment waits for the first slice at or nearer than that
// place, and is drawn there at that slice's centre and scale, before the slice itself.
TEST_F(Roadside, TrafficCarStandsOnTheFirstSliceThatReachesItsPlace)
{
    struct Step {
        std::int32_t segment;
        float position;
        float row, scale;
        float centreX;
    };
    struct Case {
        const char* what;
        std::vector<Step> walk; // the slices after the far one, far to near
        int standsOn;           // index into walk, -1: not drawn
    } cases[] = {
        {"farther slices of the segment pass it by",
         {{Segment, 200, 450, 0.3f, 400}, {Segment, 121, 470, 0.3f, 400}},
         -1},
        {"the slice at its place",
         {{Segment, 160, 450, 0.3f, 400}, {Segment, 120, 500, 0.4f, 300}},
         1},
        {"the first slice past its place",
         {{Segment, 130, 450, 0.3f, 400},
          {Segment, 110, 520, 0.5f, 420},
          {Segment, 60, 560, 0.6f, 420}},
         1},
        {"a slice of a nearer segment", {{Segment - 1, 290, 480, 0.5f, 380}}, 0},
        {"none: it stands behind the player", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetGameState();
        Game.scenery = Forest;
        Seg().trafficFlag = 1;
        Seg().trafficOffset = -100;
        Seg().trafficPos = 120.0f;
        ClearScreen();
        Begin2D();
        DrawRoadsideObjects({Segment, 400, 600, 400, 0.2f, 0, 0, 600, true}, 0.5f);
        for (const Step& step : c.walk)
            DrawWaitingTrafficCars({step.segment, step.centreX, 600, step.row, step.scale, 0, 0,
                                    500, false, step.position});
        ReadWholeFrame();
        if (c.standsOn < 0) {
            ExpectBlank(0, 0, 800, 600);
            continue;
        }
        const Step& s = c.walk[std::size_t(c.standsOn)];
        const double size = 170.0 * s.scale, left = s.centreX - 100.0 * s.scale;
        ExpectRect(int(std::lround(left)), int(std::lround(s.row - size)),
                   int(std::lround(left + size)), int(s.row), CarColour);
    }
}

// A car left waiting by a walk cut short is no car of the next race.
TEST_F(Roadside, ResetGameStateForgetsTheWaitingCars)
{
    Seg().trafficFlag = 1;
    Seg().trafficPos = 100.0f;
    ClearScreen();
    Begin2D();
    DrawRoadsideObjects({Segment, 400, 600, 400, 0.2f, 0, 0, 600, true}, 0.5f);
    ASSERT_EQ(Waiting.count, 1);
    ResetGameState();
    DrawWaitingTrafficCars({Segment - 1, 400, 600, 500, 0.5f, 0, 0, 500, false, 299.0f});
    ReadWholeFrame();
    ExpectBlank(0, 0, 800, 600);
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

// The lowest row showing the traffic car in the frame read back, -1 when none does.
int LowestCarRow()
{
    for (int y = 599; y >= 0; --y)
        for (int x = 0; x < 800; ++x)
            if (Near(Pixel(x, y), CarColour)) return y;
    return -1;
}

// On the generated country road with only its first traffic car, the whole road drawn frame by
// frame while the car drives at a steady speed: closing in, the traffic car's lowest row never
// moves back up; standing still, the player sees it recede and never come nearer.
TEST_F(Roadside, TrafficCarMovesSteadilyAlongTheRoad)
{
    struct Case {
        const char* what;
        std::int32_t speed; // the player's, track units per frame
        int frames;
        int sign; // +1: the lowest row may only grow (closing in); -1: only shrink (receding)
    } cases[] = {{"closing in at 100", 100, 110, +1}, {"standing still", 0, 60, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AllocateTrack();
        ResetGameState();
        GenerateScenery(CountryRoad);
        Track[28].trafficFlag = 0; // the second car, six records behind the first
        Track[15].centreKind = 0;  // the START gantry's solid picture would hide the car
        if (c.speed == 0) Game.segmentIndex = 14; // eight records behind the car
        std::vector<int> rows;
        for (int f = 0; f < c.frames; ++f) {
            Game.segmentPos += c.speed;
            while (Game.segmentPos >= SegmentLength) {
                Game.segmentPos -= SegmentLength;
                ++Game.segmentIndex;
            }
            MoveTraffic();
            ClearScreen();
            Begin2D();
            DrawRoad();
            ReadWholeFrame();
            rows.push_back(LowestCarRow());
        }
        testing::Message series;
        for (int r : rows)
            series << ' ' << r;
        int shown = 0;
        for (std::size_t f = 1; f < rows.size(); ++f) {
            if (rows[f] < 0 || rows[f - 1] < 0) continue;
            ++shown;
            EXPECT_GE((rows[f] - rows[f - 1]) * c.sign, 0) << "frame " << f << ":" << series;
        }
        EXPECT_GT(shown, c.frames / 2) << "the car was seen in too few frames:" << series;
        const int first = rows.front(), last = rows.back();
        EXPECT_GT((last - first) * c.sign, 10) << series;
    }
}

} // namespace
