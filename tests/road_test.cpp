// road_test.cpp -- the road walk: what DrawRoad hands to every slice, watched through
// the slice observer on tracks built record by record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/scripted/script.h"

namespace {

std::vector<RoadSlice> calls;

void Record(const RoadSlice& slice) { calls.push_back(slice); }

// Slice k sits at calls[899 - k]; this returns the call of slice k.
const RoadSlice& Slice(int k) { return calls[std::size_t(899 - k)]; }

class RoadWalk : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ScriptUseTinySurface(true); // these tests watch the slices, not the pixels
        InitEngine();
        OpenDisplay(800, 600, "t");
    }

    void SetUp() override
    {
        AllocateTrack();
        ResetGameState();
        Game.trackLength = 4500;
        Game.scenery = CountryRoad;
        // Records tell themselves apart: marking holds the index, the odd width shows that
        // halfWidth is truncated.
        for (int i = 0; i <= 4501; ++i) {
            Track[i].width = 1001 + 2 * (i % 50);
            Track[i].stripe = i % 2;
            Track[i].marking = i;
        }
        Game.segmentIndex = 1;
        Game.segmentPos = 0;
        calls.clear();
        Observers.slice = Record;
    }

    void TearDown() override { Observers.slice = nullptr; }

    void Walk()
    {
        calls.clear();
        ClearScreen();
        Begin2D();
        DrawRoad();
        ASSERT_EQ(calls.size(), 900u);
    }

    static int FarEndCount()
    {
        int n = 0;
        for (const RoadSlice& c : calls)
            n += c.farEnd;
        return n;
    }
};

TEST_F(RoadWalk, LevelStraightRoadFromTheSegmentStart)
{
    Walk();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const RoadSlice& c = calls[i];
        SCOPED_TRACE(c.sliceIndex);
        EXPECT_EQ(c.sliceIndex, int(899 - i)); // farthest first
        EXPECT_EQ(c.centreX, 400.0f);
        // scale = 0.9965^k, up to the float rounding of 900 multiplications and divisions
        EXPECT_NEAR(c.scale, std::pow(0.9965, c.sliceIndex), 2e-5 * std::pow(0.9965, c.sliceIndex));
        // level ground: row = trunc(450 - sum of 0.9965^j, j = 1..k); skip rows whose ideal
        // value lies too close to a whole pixel for the float walk to agree
        const double r = 0.9965;
        const double ideal = 450.0 - r * (1.0 - std::pow(r, c.sliceIndex)) / (1.0 - r);
        if (std::fabs(ideal - std::round(ideal)) > 0.01) {
            EXPECT_EQ(c.screenY, float(std::trunc(ideal) + 150.0));
        }
        // the record passed on is the one under the slice
        EXPECT_EQ(c.marking, c.segment);
        EXPECT_EQ(c.stripe, c.segment % 2);
        EXPECT_EQ(c.halfWidth, (1001 + 2 * (c.segment % 50)) / 2);
    }
    EXPECT_EQ(Slice(0).screenY, 600.0f);
    EXPECT_EQ(Slice(899).screenY, 327.0f);
    EXPECT_NEAR(Slice(899).scale, 0.0428, 0.0005);

    // One farthest slice per boundary crossed: 21 whole segments and part of the 22nd.
    EXPECT_EQ(FarEndCount(), 21);
    EXPECT_FALSE(Slice(0).farEnd);
    EXPECT_EQ(Slice(899).segment, 1 + 21);
    EXPECT_EQ(Slice(0).segment, 1);
    for (std::size_t i = 1; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].segment, calls[i - 1].segment - (calls[i].farEnd ? 1 : 0))
            << "slice " << calls[i].sliceIndex;
    // The first segment boundary: far step k ends at the sum of 1/0.9965^j (j = 0..k) units,
    // which first exceeds 300 at k = 205 (299.5 after step 204, 301.5 after step 205).
    EXPECT_TRUE(Slice(205).farEnd);
    EXPECT_FALSE(Slice(204).farEnd);
    EXPECT_FALSE(Slice(206).farEnd);
}

TEST_F(RoadWalk, ReachingExactlyTheSegmentEndDoesNotAdvance)
{
    // segmentPos 299: the first far step lands exactly on 300, which is not past the end, so
    // that step still belongs to segment 1 and the boundary is crossed one step later.
    // Segment 1 is level and segment 2 rises by 120 (segment 3 falls back), so counting the
    // first step in segment 2 would add 120/12000 to the rise of every farther row: slice 1
    // would sit at rowY 448.99 (screenY 598) instead of 449.0035 (599), and slice 899 about
    // 9 pixels higher than the -123 worked out for the strict rule.
    Track[2].hill = 120.0f;
    Track[3].hill = -120.0f;
    Game.segmentPos = 299;
    Walk();
    EXPECT_FALSE(Slice(0).farEnd);
    EXPECT_TRUE(Slice(1).farEnd);
    EXPECT_EQ(Slice(0).segment, 1);
    EXPECT_EQ(Slice(1).segment, 1);
    EXPECT_EQ(Slice(2).segment, 2);
    EXPECT_EQ(Slice(1).screenY, 599.0f);
    EXPECT_NEAR(Slice(899).screenY, -123.0f, 2.0f);
}

TEST_F(RoadWalk, FarEndSlicesTrackThePositionInTheSegment)
{
    // Halfway through the segment the first boundary is 150 units away: the far walk passes it
    // at k = 120 (148.9 units after step 119, 150.5 after step 120).
    Game.segmentPos = 150;
    Walk();
    EXPECT_FALSE(Slice(119).farEnd);
    EXPECT_TRUE(Slice(120).farEnd);
    EXPECT_EQ(Slice(120).segment, 1);
    EXPECT_EQ(Slice(121).segment, 2);
    EXPECT_EQ(FarEndCount(), 21);
}

TEST_F(RoadWalk, TheNearWalkComesBackToTheCarsSegmentFromEveryPosition)
{
    // The near walk rebuilds the position in the segment by float subtraction; from every
    // starting position it must step back exactly as often as the far walk stepped forward,
    // so the nearest slice is the car's own segment (never the one before, never index -1).
    // Segment 0 is where the car stands before it first moves.
    for (int pos = 0; pos < 300; ++pos) {
        SCOPED_TRACE(testing::Message() << "position " << pos);
        Game.segmentIndex = 0;
        Game.segmentPos = pos;
        Walk();
        ASSERT_EQ(Slice(0).segment, 0);
        const int farthest = Slice(899).segment + (Slice(899).farEnd ? 1 : 0);
        ASSERT_EQ(FarEndCount(), farthest);
    }
}

TEST_F(RoadWalk, LateralPositionRoundsToEvenPixels)
{
    struct Case {
        float lateral;
        float nearest; // centreX of slice 0
        float farthest;
    };
    // lateral x 4 rounds with ties to even: 0.5 -> 0, 1.5 -> 2, -1.5 -> -2.
    // 100 gives 400 pixels: the far walk's pull shrinks the centre's 400.5-pixel gap to the car
    // by (329/330)^900 to 26.1 (column 374 at the horizon); the near walk widens it again by
    // 331/330 a step, to 397.2 at the nearest slice (column 3).
    const Case cases[] = {
        {0.125f, 400, 400}, {0.375f, 398, 400},  {-0.375f, 402, 400},
        {100.0f, 3, 374},   {-100.0f, 797, 426},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateral);
        Game.lateral = c.lateral;
        Walk();
        EXPECT_EQ(Slice(0).centreX, c.nearest);
        EXPECT_EQ(Slice(899).centreX, c.farthest);
    }
}

TEST_F(RoadWalk, FullLockPutsTheNearRoadOffScreenAndConvergesToTheCentre)
{
    Game.lateral = 150.0f; // 600 pixels
    Walk();
    EXPECT_NEAR(Slice(0).centreX, 400.0f - 600.0f, 8.0f);
    EXPECT_GT(Slice(899).centreX, 350.0f);
    EXPECT_LT(Slice(899).centreX, 400.0f);
    for (int k = 1; k < 900; ++k)
        ASSERT_GE(Slice(k).centreX, Slice(k - 1).centreX) << k;
}

TEST_F(RoadWalk, BendsDriftTheFarRoadSideways)
{
    for (int i = 0; i <= 4501; ++i)
        Track[i].curve = 3.0f;
    Walk();
    const std::vector<RoadSlice> right = calls;
    // The near walk applies the pull towards the car again instead of undoing it, so the
    // nearest slice keeps a few pixels of the far drift.
    EXPECT_NEAR(right[899].centreX, 400.0f, 10.0f);
    EXPECT_GT(right[0].centreX, 450.0f); // a right bend moves the far road to the right
    for (std::size_t i = 1; i < right.size(); ++i)
        ASSERT_LE(right[i].centreX, right[i - 1].centreX) << right[i].sliceIndex;

    for (int i = 0; i <= 4501; ++i)
        Track[i].curve = -3.0f;
    Walk();
    for (std::size_t i = 0; i < calls.size(); ++i)
        ASSERT_EQ(calls[i].centreX - 400.0f, 400.0f - right[i].centreX) << calls[i].sliceIndex;
}

TEST_F(RoadWalk, HillsBendTheRows)
{
    Walk();
    const float levelFar = Slice(899).screenY;

    // The near walk restores rowY only up to float rounding: with a slope, the nearest row may
    // come back a hair below 450 and truncate to 449.
    for (int i = 0; i <= 4501; ++i)
        Track[i].hill = 40.0f;
    Walk();
    EXPECT_GE(Slice(0).screenY, 599.0f);
    EXPECT_LE(Slice(0).screenY, 600.0f);
    EXPECT_LT(Slice(899).screenY, levelFar); // uphill: far rows climb faster

    // A crest: level to the car's segment and the next, then steeply down. Beyond the crest
    // the rows come down again and lie below the crest row.
    for (int i = 0; i <= 4501; ++i)
        Track[i].hill = i <= 2 ? 0.0f : -300.0f;
    Walk();
    EXPECT_GE(Slice(0).screenY, 599.0f);
    float crest = 600.0f;
    for (const RoadSlice& c : calls)
        crest = std::fmin(crest, c.screenY);
    EXPECT_GT(Slice(899).screenY, crest + 20.0f);
}

TEST_F(RoadWalk, RowsAboveTheTopTruncateTowardsZero)
{
    // A rise over segment 2 and an equal fall over segment 3 lift the level road beyond them
    // to just below row 0 of the walk, where the rows creep up by about 0.12 pixels a slice
    // (slice 616 or so). Truncation towards zero gives row 0 for every rowY in (-1, 1), so
    // screenY 150 covers a band twice as wide as its neighbours 151 (rowY in [1, 2)) and 149
    // (rowY in (-2, -1]).
    Track[2].hill = 80.0f;
    Track[3].hill = -80.0f;
    Walk();
    int at149 = 0, at150 = 0, at151 = 0;
    for (const RoadSlice& c : calls) {
        at149 += c.screenY == 149.0f;
        at150 += c.screenY == 150.0f;
        at151 += c.screenY == 151.0f;
    }
    ASSERT_GT(at149, 0) << "the climb must pass the top of the screen";
    ASSERT_GT(at151, 0);
    EXPECT_GT(at150, at149 * 3 / 2);
    EXPECT_GT(at150, at151 * 3 / 2);
}

TEST_F(RoadWalk, BeyondTheTrackTheRoadHasNoWidth)
{
    // The last generated record is 4501; the walk from 4500 reads the zero records after it.
    Game.segmentIndex = 4500;
    Walk();
    EXPECT_EQ(Slice(0).halfWidth, (1001 + 2 * (4500 % 50)) / 2);
    EXPECT_EQ(Slice(899).segment, 4521);
    for (const RoadSlice& c : calls) {
        if (c.segment > 4501) {
            EXPECT_EQ(c.halfWidth, 0);
            EXPECT_EQ(c.marking, 0);
        }
    }
}

// The longest track the generator builds fills the whole array (records 0 to 30000): the walk
// from its last segment goes on past the array's end and sees zero records there, without
// reading beyond it (the sanitizer tree stops on any such read).
TEST_F(RoadWalk, PastTheArraysEndTheRoadHasNoWidth)
{
    AllocateTrack();
    GenerateTrack(29999, 123, 23, 8, 24, 8, 2);
    Game.trackLength = 29999;
    Game.scenery = CountryRoad;
    for (std::int32_t segment : {29990, 29999}) {
        SCOPED_TRACE(segment);
        Game.segmentIndex = segment;
        Game.segmentPos = 150;
        Walk();
        EXPECT_EQ(Slice(0).segment, segment);
        EXPECT_EQ(Slice(0).halfWidth, RoadWidth / 2);
        EXPECT_GT(Slice(899).segment, TrackCapacity - 1);
        for (const RoadSlice& c : calls) {
            if (c.segment < TrackCapacity) continue;
            EXPECT_EQ(c.halfWidth, 0);
            EXPECT_EQ(c.marking, 0);
            EXPECT_EQ(c.stripe, 0);
        }
    }
}

// Counting operator new shows that a frame of road allocates nothing. The sanitizers bring
// their own allocator, which a replaced operator new would mismatch, so they count nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef COUNT_ALLOCATIONS
#define COUNT_ALLOCATIONS 1
#endif

int allocations = 0;

} // namespace

#if COUNT_ALLOCATIONS
void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

TEST_F(RoadWalk, AFrameOfRoadAllocatesNothing)
{
    if (!COUNT_ALLOCATIONS)
        GTEST_SKIP() << "allocations are counted in the build without sanitizers";
    Observers.slice = nullptr;
    Track[3].trafficFlag = 1;
    Track[5].centreKind = 2;
    Track[5].centreOffset = -450;
    Track[4].leftSide = 2;
    Track[4].treeKind1 = 1;
    Track[4].treeOffset1 = 700;
    // The first frame lets the GL driver build its pipelines (it allocates on its own account).
    ClearScreen();
    Begin2D();
    DrawRoad();
    ClearScreen();
    Begin2D();
    const int before = allocations;
    DrawRoad();
    EXPECT_EQ(allocations, before);
}

} // namespace
