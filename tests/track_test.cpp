// track_test.cpp -- the random source and the track generator: known draws, the three sceneries'
// bends, slopes, zones, gantries, verge objects, trees and traffic
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/game.h"
#include "platform/clock.h"

namespace {

// Fixture for the random source and the track generator. Both work on global state, namely the
// random source, the Track array and Game, so each test starts from a reset of all three and then
// usually generates a track and inspects its records. Tests that generate more than once call
// AllocateTrack in between when leftovers from the previous run could hide or fake a result.
class TrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Leaves the source unseeded whatever test ran before; the test of self-seeding from the
        // tick count depends on that.
        ResetRandom();
        AllocateTrack();
        ResetGameState();
    }
};

// Copies the whole array, unused tail included, so that a later comparison also covers records
// beyond the generated length.
std::vector<TrackSegment> Snapshot()
{
    return std::vector<TrackSegment>(Track, Track + TrackCapacity);
}

// Compares byte by byte, so a difference in any field of any record counts. The vector must hold
// TrackCapacity records, as Snapshot returns them, because that many are read from it.
bool SameTrack(const std::vector<TrackSegment>& a)
{
    return std::memcmp(a.data(), Track, TrackCapacity * sizeof(TrackSegment)) == 0;
}

// ---------------------------------------------------------------------------------------------
// Random source

TEST_F(TrackTest, TwelveDrawsAfterSeed123)
{
    SeedRandom(123);
    // The upper bound is inclusive: the first draw for 24 is 24 itself.
    const int expected[12] = {24, 19, 0, 5, 12, 16, 4, 23, 3, 16, 12, 12};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(RandomUpTo(24), expected[i]) << "draw " << i;
}

TEST_F(TrackTest, FirstDrawAfterSeed123ForRanges)
{
    // Worked out by hand: the first 64-bit value after SeedRandom(123) has its top
    // 32 bits at 4268660531, so n = 2^31-1 gives that >> 1; negative n gives INT32_MIN.
    struct Case {
        std::int32_t n;
        std::int32_t expected;
    };
    // The expected values follow from (n + 1) * top >> 32 with top = 4268660531. For n = 1 that is
    // 8537321062 >> 32 = 1, and for n = 1000000 it is 993875.
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {1000000, 993875},
        {INT32_MAX, 2134330265},
        {-1, INT32_MIN},
        {INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        ResetRandom();
        SeedRandom(123);
        EXPECT_EQ(RandomUpTo(c.n), c.expected) << "n = " << c.n;
    }
}

TEST_F(TrackTest, EveryCallConsumesOneDrawWhateverItsRange)
{
    // RandomUpTo(0) and a negative range still draw: the next result is the second of the
    // seed-123 sequence.
    for (std::int32_t n : {0, -5}) {
        SeedRandom(123);
        RandomUpTo(n);
        EXPECT_EQ(RandomUpTo(24), 19) << "after RandomUpTo(" << n << ")";
    }
}

// The tick that served as seed can't be read back, so the test takes two draws and then tries each
// tick between the readings before and after them as a seed.
TEST_F(TrackTest, UnseededSourceSeedsItselfFromTheTickCount)
{
    std::uint32_t before = TickCount();
    std::int32_t first = RandomUpTo(INT32_MAX);
    std::int32_t second = RandomUpTo(INT32_MAX);
    std::uint32_t after = TickCount();
    bool matched = false;
    // Ends by comparing with the last tick after trying it, rather than with t <= after, so both
    // ends are tried and a tick counter wrapping past 2^32 between the readings does no harm.
    for (std::uint32_t t = before; !matched; ++t) {
        SeedRandom(t);
        std::int32_t a = RandomUpTo(INT32_MAX);
        // The second draw is made only when the first matches. That can't disturb the next
        // candidate, since each pass seeds again.
        matched = a == first && RandomUpTo(INT32_MAX) == second;
        if (t == after) break;
    }
    EXPECT_TRUE(matched) << "no tick between " << before << " and " << after << " seeds this";
}

// ---------------------------------------------------------------------------------------------
// The three sceneries

struct SceneryFigures {
    int scenery;
    int firstBendIndex;
    float firstBend;
    int firstSlopeIndex; // -1: no slope at all
    float firstSlope;
    // Number of records from 0 to 4501 with a non-zero curve; sloping counts the same for hill.
    int bending;
    int sloping;
    // Expected separately for each of the four tree groups, not as their sum.
    int treesPerGroup;
};

const SceneryFigures Sceneries[] = {
    {CountryRoad, 21, 1.0f, 70, -2.0f, 1353, 447, 2250},
    {Forest, 34, -7.0f, 22, -3.0f, 1398, 863, 2250},
    {Mountain, 28, -2.0f, -1, 0.0f, 1482, 0, 1500},
};

TEST_F(TrackTest, BendsSlopesAndTreesPerScenery)
{
    for (const SceneryFigures& f : Sceneries) {
        SCOPED_TRACE("scenery " + std::to_string(f.scenery));
        ResetGameState();
        GenerateScenery(f.scenery);
        EXPECT_EQ(Game.scenery, f.scenery);
        EXPECT_EQ(Game.trackLength, 4500);
        // The value -1 means none found. It equals the table's entry for a scenery without slopes
        // and keeps Track from being indexed with it below.
        int firstBend = -1, firstSlope = -1, bending = 0, sloping = 0;
        int trees[4] = {0, 0, 0, 0};
        // Runs to 4501 because a track of length 4500 fills two records more, 4500 and 4501.
        for (int i = 0; i <= 4501; ++i) {
            const TrackSegment& t = Track[i];
            if (t.curve != 0) {
                ++bending;
                if (firstBend < 0) firstBend = i;
            }
            if (t.hill != 0) {
                ++sloping;
                if (firstSlope < 0) firstSlope = i;
            }
            const int kinds[4] = {t.treeKind1, t.treeKind2, t.treeKind3, t.treeKind4};
            const int offsets[4] = {t.treeOffset1, t.treeOffset2, t.treeOffset3, t.treeOffset4};
            // Nearest distance for each tree group; an offset may lie up to 300 further out. On
            // the country road record 0 has 886 in group 1, which is 600 + 286.
            const int base[4] = {600, 1100, 1100, 1600};
            for (int g = 0; g < 4; ++g) {
                if (kinds[g] == 0) {
                    EXPECT_EQ(offsets[g], 0) << "record " << i << " group " << g + 1;
                    continue;
                }
                ++trees[g];
                EXPECT_TRUE(kinds[g] >= 1 && kinds[g] <= 4) << "record " << i;
                EXPECT_TRUE(offsets[g] >= base[g] && offsets[g] <= base[g] + 300)
                    << "record " << i << " group " << g + 1 << " offset " << offsets[g];
            }
            EXPECT_EQ(t.width, 1200) << "record " << i;
            EXPECT_EQ(t.stripe, i % 2 == 0 ? 1 : 0) << "record " << i;
        }
        EXPECT_EQ(firstBend, f.firstBendIndex);
        if (firstBend >= 0) {
            EXPECT_EQ(Track[firstBend].curve, f.firstBend);
        }
        EXPECT_EQ(firstSlope, f.firstSlopeIndex);
        if (firstSlope >= 0) {
            EXPECT_EQ(Track[firstSlope].hill, f.firstSlope);
        }
        EXPECT_EQ(bending, f.bending);
        EXPECT_EQ(sloping, f.sloping);
        for (int g = 0; g < 4; ++g)
            EXPECT_EQ(trees[g], f.treesPerGroup) << "group " << g + 1;
    }
}

TEST_F(TrackTest, CountryRoadTreesOfTheFirstTwoRecords)
{
    GenerateScenery(CountryRoad);
    const TrackSegment& r0 = Track[0];
    EXPECT_EQ(r0.treeKind1, 3);
    EXPECT_EQ(r0.treeOffset1, 886);
    // The OR of the three kinds is zero only if each of them is zero.
    EXPECT_EQ(r0.treeKind2 | r0.treeKind3 | r0.treeKind4, 0);
    const TrackSegment& r1 = Track[1];
    EXPECT_EQ(r1.treeKind1, 4);
    EXPECT_EQ(r1.treeOffset1, 633);
    EXPECT_EQ(r1.treeKind2, 0);
    EXPECT_EQ(r1.treeKind3, 1);
    EXPECT_EQ(r1.treeOffset3, 1329);
    EXPECT_EQ(r1.treeKind4, 2);
    EXPECT_EQ(r1.treeOffset4, 1776);
}

TEST_F(TrackTest, StartAndEndZonesAreStraightLevelAndSigned)
{
    for (const SceneryFigures& f : Sceneries) {
        ResetGameState();
        GenerateScenery(f.scenery);
        for (int i = 0; i <= 4501; ++i) {
            if (i > 20 && i < 4480) continue;
            SCOPED_TRACE("scenery " + std::to_string(f.scenery) + " record " + std::to_string(i));
            const TrackSegment& t = Track[i];
            EXPECT_EQ(t.curve, 0.0f);
            EXPECT_EQ(t.hill, 0.0f);
            EXPECT_EQ(t.marking, i % 2 == 1 ? 1 : 2);
            // In the zones every fourth record keeps the 1 it would have elsewhere and the others
            // get 3: record 16 has 1, record 18 has 3.
            int side = i % 4 == 0 ? 1 : 3;
            EXPECT_EQ(t.leftSide, side);
            EXPECT_EQ(t.rightSide, side);
        }
    }
}

TEST_F(TrackTest, MarkingsAndVergeObjectsOutsideTheZones)
{
    for (const SceneryFigures& f : Sceneries) {
        ResetGameState();
        GenerateScenery(f.scenery);
        int leftChevrons = 0, rightChevrons = 0;
        for (int i = 21; i < 4480; ++i) {
            SCOPED_TRACE("scenery " + std::to_string(f.scenery) + " record " + std::to_string(i));
            const TrackSegment& t = Track[i];
            EXPECT_EQ(t.marking, i % 2 == 0 ? 2 : 3);
            // Chevrons only on even records of bends sharper than 2, on the outer verge; posts
            // on every fourth record elsewhere; nothing otherwise.
            bool even = i % 2 == 0;
            // The bend is tested before the post rhythm, so record 24 with a curve of 3 gets 2 and
            // not 1. A curve of exactly 2 gets no chevron.
            int left = even && t.curve > 2 ? 2 : i % 4 == 0 ? 1 : 0;
            int right = even && t.curve < -2 ? 2 : i % 4 == 0 ? 1 : 0;
            EXPECT_EQ(t.leftSide, left);
            EXPECT_EQ(t.rightSide, right);
            leftChevrons += t.leftSide == 2;
            rightChevrons += t.rightSide == 2;
        }
        // Shows that the loop really met chevrons; the checks per record would also hold on a
        // track without sharp bends.
        EXPECT_GT(leftChevrons, 0);
        if (f.scenery == Mountain) {
            // Its bends run from -2 to 3: left-verge boards at 3, never a right-verge one.
            EXPECT_EQ(rightChevrons, 0);
        } else {
            EXPECT_GT(rightChevrons, 0);
        }
    }
}

TEST_F(TrackTest, GantriesTrafficAndCarStart)
{
    // Values a new track must overwrite, so the final checks for 1 and 0 can't pass on what was
    // there before.
    Game.segmentIndex = 77;
    Game.segmentPos = 123;
    GenerateScenery(CountryRoad);
    for (int i = 0; i < TrackCapacity; ++i) {
        const TrackSegment& t = Track[i];
        int kind = i == 15 ? 2 : i == 4487 ? 3 : 0;
        int offset = i == 15 ? -450 : 0;
        // ASSERT stops at the first wrong record instead of reporting thousands.
        ASSERT_EQ(t.centreKind, kind) << "record " << i;
        ASSERT_EQ(t.centreOffset, offset) << "record " << i;
        bool car = i == 22 || i == 28;
        ASSERT_EQ(t.trafficFlag, car ? 1 : 0) << "record " << i;
        ASSERT_EQ(t.trafficOffset, i == 22 ? -100 : i == 28 ? -60 : 0) << "record " << i;
        ASSERT_EQ(t.trafficSpeed, car ? 40.0f : 0.0f) << "record " << i;
        ASSERT_EQ(t.trafficPos, 0.0f) << "record " << i;
    }
    EXPECT_EQ(Game.segmentIndex, 1);
    EXPECT_EQ(Game.segmentPos, 0);
}

TEST_F(TrackTest, RecordsBeyondTheTrackStayZero)
{
    GenerateScenery(Forest);
    static const TrackSegment Zero{};
    // Comparing bytes catches a stray write to any field without naming the fields.
    for (int i = 4502; i < TrackCapacity; ++i)
        ASSERT_EQ(std::memcmp(&Track[i], &Zero, sizeof Zero), 0) << "record " << i;
    EXPECT_EQ(Track[4501].width, 1200) << "index 4501 is still part of the generated end zone";
}

TEST_F(TrackTest, SameSceneryGivesTheSameTrackEveryTime)
{
    GenerateScenery(CountryRoad);
    std::vector<TrackSegment> first = Snapshot();
    // Clears the array before each new track, so that equality at the end comes from the last
    // generation alone.
    AllocateTrack();
    GenerateScenery(Mountain); // leaves the source in another state
    AllocateTrack();
    GenerateScenery(CountryRoad);
    EXPECT_TRUE(SameTrack(first));
}

TEST_F(TrackTest, ChoiceOutsideTheMenuKeysIsTheCountryRoad)
{
    GenerateScenery(CountryRoad);
    std::vector<TrackSegment> country = Snapshot();
    for (int choice : {0, 4, -1}) {
        // Without a fresh array the country road from the previous run would match even if nothing
        // were generated.
        AllocateTrack();
        GenerateScenery(choice);
        EXPECT_EQ(Game.scenery, CountryRoad) << "choice " << choice;
        EXPECT_TRUE(SameTrack(country)) << "choice " << choice;
    }
}

TEST_F(TrackTest, SceneryBeforeTheArrayExists)
{
    // Undoes the allocation from SetUp: GenerateScenery has to create the array itself when there
    // is none.
    ReleaseTrack();
    GenerateScenery(Mountain);
    // Has to be an ASSERT, because Track is dereferenced below.
    ASSERT_NE(Track, nullptr);
    EXPECT_EQ(Game.trackLength, 4500);
    EXPECT_EQ(Game.scenery, Mountain);
    EXPECT_EQ(Track[4487].centreKind, 3);
}

TEST_F(TrackTest, SeedZeroKeepsTheSourceAsItIs)
{
    GenerateScenery(CountryRoad);
    std::vector<TrackSegment> country = Snapshot();
    AllocateTrack();
    SeedRandom(123);
    // The second argument is the seed, and 0 leaves the source where SeedRandom(123) put it.
    // Equality with the country road therefore also ties that scenery to seed 123 and these
    // arguments.
    GenerateTrack(4500, 0, 23, 8, 24, 8, 2);
    EXPECT_TRUE(SameTrack(country));
}

TEST_F(TrackTest, ShortAndZeroSpacedTracksStayInsideTheArray)
{
    // Lengths too short for the zones, a zero tree spacing and a length past the capacity
    // must neither write outside the array nor divide by zero.
    struct Case {
        std::int32_t length;
        std::int32_t spacing;
        int lastWritten;
    };
    // The last record written is length + 1, so length 5 ends at 6 and length 0 at 1; 40000 is cut
    // off at the end of the array.
    const Case cases[] = {{5, 2, 6}, {0, 2, 1}, {30, 0, 31}, {40000, 2, TrackCapacity - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        // Needed between cases: length 5 fills records up to 6, and the next case expects record 2
        // to have width 0.
        AllocateTrack();
        GenerateTrack(c.length, 123, 23, 8, 24, 8, c.spacing);
        EXPECT_EQ(Track[c.lastWritten].width, 1200);
        // When the track fills the array there is no next record to look at.
        if (c.lastWritten + 1 < TrackCapacity) {
            EXPECT_EQ(Track[c.lastWritten + 1].width, 0);
        }
        if (c.spacing == 0) {
            // A spacing of zero means no trees rather than a division by zero; the first three
            // records stand for the rest.
            EXPECT_EQ(Track[0].treeKind1 | Track[1].treeKind1 | Track[2].treeKind1, 0);
        }
    }
}

} // namespace
