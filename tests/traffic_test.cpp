// traffic_test.cpp -- the traffic cars: the upward loop that moves them from record to record,
// the rhythm of 7 frames per record, replacement, and the car that leaves the track
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"

namespace {

struct Car {
    int index;
    int offset;
    float pos;
    float speed;
    bool operator==(const Car&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Car& c)
{
    return out << "{record " << c.index << " offset " << c.offset << " pos " << c.pos << " speed "
               << c.speed << "}";
}

class TrafficTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocateTrack();
        ResetGameState();
        Game.trackLength = 4500;
    }

    static void Place(const Car& c)
    {
        TrackSegment& t = Track[c.index];
        t.trafficFlag = 1;
        t.trafficOffset = c.offset;
        t.trafficPos = c.pos;
        t.trafficSpeed = c.speed;
    }

    // Every record that holds traffic; a record with any traffic field set but no flag is
    // reported with offset -999 so that leftovers show.
    static std::vector<Car> Cars()
    {
        std::vector<Car> cars;
        for (int i = 0; i < TrackCapacity; ++i) {
            const TrackSegment& t = Track[i];
            if (t.trafficFlag == 1)
                cars.push_back({i, t.trafficOffset, t.trafficPos, t.trafficSpeed});
            else if (t.trafficFlag != 0 || t.trafficOffset != 0 || t.trafficPos != 0 ||
                     t.trafficSpeed != 0)
                cars.push_back({i, -999, t.trafficPos, t.trafficSpeed});
        }
        return cars;
    }
};

TEST_F(TrafficTest, OneCallInEachSituation)
{
    struct Case {
        const char* name;
        int trackLength;
        std::vector<Car> before;
        std::vector<Car> after;
    };
    const Case cases[] = {
        {"moves inside its record", 4500, {{22, -100, 0, 40}}, {{22, -100, 40, 40}}},
        // 280 + 40 = 320: handed over, met again in the same call, enters at its speed.
        {"hand-over", 4500, {{22, -100, 280, 40}}, {{23, -100, 40, 40}}},
        // 220 + 110 = 330: the 30 beyond the end are dropped, the car enters at 110.
        {"the rest of the step is dropped", 4500, {{5, 7, 220, 110}}, {{6, 7, 110, 110}}},
        // The car behind takes over record 6 and the one that was there is gone.
        {"hand-over replaces a car",
         4500,
         {{5, -100, 280, 40}, {6, 77, 100, 10}},
         {{6, -100, 40, 40}}},
        {"handed over to the last record", 4500, {{4498, -60, 280, 40}}, {{4499, -60, 40, 40}}},
        {"leaves the track", 4500, {{4499, -60, 280, 40}}, {}},
        // Records 0 and trackLength are outside the loop.
        {"records 0 and trackLength stay",
         4500,
         {{0, -100, 100, 40}, {4500, -60, 100, 40}},
         {{0, -100, 100, 40}, {4500, -60, 100, 40}}},
        {"before a scenery is chosen nothing moves",
         1,
         {{1, -100, 280, 40}, {2, -60, 0, 40}},
         {{1, -100, 280, 40}, {2, -60, 0, 40}}},
        // Stored as float from a double sum: 0.1f + 0.1f.
        {"position is a float", 4500, {{9, 3, 0.1f, 0.1f}}, {{9, 3, 0.2f, 0.1f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AllocateTrack();
        Game.trackLength = c.trackLength;
        for (const Car& car : c.before)
            Place(car);
        MoveTraffic();
        EXPECT_EQ(Cars(), c.after);
    }
}

TEST_F(TrafficTest, GeneratedCarsSpendSevenFramesInEachRecord)
{
    GenerateScenery(CountryRoad);
    // Both start at position 0 of records 22 and 28 and keep their distance of 6 records.
    for (int frame = 1; frame <= 7 * 30; ++frame) {
        MoveTraffic();
        int record = (frame - 1) / 7;
        float pos = float(40 * ((frame - 1) % 7 + 1));
        std::vector<Car> expected = {{22 + record, -100, pos, 40}, {28 + record, -60, pos, 40}};
        ASSERT_EQ(Cars(), expected) << "frame " << frame;
    }
}

TEST_F(TrafficTest, CarsRunOffTheEndAndNeverComeBack)
{
    Place({4490, -100, 0, 40});
    Place({4496, -60, 0, 40});
    // Record 4490 + k holds the first car in frames 7k+1..7k+7, so the second car is in its
    // last record, 4499, in frames 22..28 and gone in frame 29; the first one in frame 71.
    for (int frame = 1; frame <= 28; ++frame)
        MoveTraffic();
    ASSERT_EQ(Cars(), (std::vector<Car>{{4493, -100, 280, 40}, {4499, -60, 280, 40}}));
    MoveTraffic();
    ASSERT_EQ(Cars(), (std::vector<Car>{{4494, -100, 40, 40}}));
    for (int frame = 30; frame <= 70; ++frame)
        MoveTraffic();
    ASSERT_EQ(Cars(), (std::vector<Car>{{4499, -100, 280, 40}}));
    MoveTraffic();
    EXPECT_TRUE(Cars().empty());
    for (int frame = 0; frame < 50; ++frame)
        MoveTraffic();
    EXPECT_TRUE(Cars().empty());
}

} // namespace
