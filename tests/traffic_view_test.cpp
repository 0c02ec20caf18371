// traffic_view_test.cpp -- a traffic car as the player sees it, frame by frame, while the player
// closes in on it and passes it: the whole road drawn with the game's pictures and read back
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/helpers/rgb_frame.h"

namespace {

constexpr Rgb CarColour = {250, 10, 240}; // a colour none of the game's pictures holds
constexpr int CarRecord = 12;             // where the car starts
constexpr int PlayerRecord = 2;
constexpr int PlayerSpeed = 160; // track units a frame; the car makes about 43
constexpr int Frames = 34;

// The slice the car stands on, seen by the slice observer: once the walk has shown the car's
// segment (its farthest slice), the first slice at or nearer than the car's place on the road,
// trafficPos units from the segment's near end.
struct CarSliceSeen {
    bool farEndSeen = false;
    bool seen = false;
    RoadSlice slice{};
};
int CarSegment = 0;
float CarPosition = 0;
CarSliceSeen CarSlice;

void WatchSlice(const RoadSlice& s)
{
    if (s.farEnd && s.segment == CarSegment) CarSlice.farEndSeen = true;
    if (!CarSlice.farEndSeen || CarSlice.seen) return;
    if (s.segment < CarSegment || (s.segment == CarSegment && s.position <= CarPosition))
        CarSlice = {true, true, s};
}

int RecordWithTheCar()
{
    for (int i = 1; i < Game.trackLength; ++i)
        if (Track[i].trafficFlag == TrafficCarHere) return i;
    return 0;
}

class TrafficView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        OpenReadBackDisplay();
        InitFontTable();
        LoadAssets();
        Textures.car[6] = SolidTexture(CarColour);
        SetClearColor(0, 0, 0, 1);
    }
    static void TearDownTestSuite() { Observers.slice = nullptr; }
};

// A straight, level road with no objects, so that nothing but the road itself could hide the
// car: one car at CarRecord, the player behind it.
void BuildStraightTrack(int scenery)
{
    AllocateTrack();
    ResetGameState();
    for (int i = 0; i < 200; ++i) {
        Track[i] = TrackSegment{};
        Track[i].width = 1200;
        Track[i].stripe = i % 2;
        Track[i].marking = EvenMarking;
    }
    Game.trackLength = 200;
    Game.scenery = scenery;
    Track[CarRecord].trafficFlag = TrafficCarHere;
    Track[CarRecord].trafficOffset = -100;
    Track[CarRecord].trafficSpeed = 40.0f;
    Game.segmentIndex = PlayerRecord;
    Game.segmentPos = 0;
}

TEST_F(TrafficView, TheCarIsSeenInEveryFrameOfTheApproachAndThePass)
{
    for (int scenery : {CountryRoad, Forest, Mountain}) {
        SCOPED_TRACE("scenery " + std::to_string(scenery));
        BuildStraightTrack(scenery);
        Observers.slice = WatchSlice;
        int checked = 0, close = 0;
        for (int frame = 1; frame <= Frames; ++frame) {
            // The player moves, then the traffic, then the road is drawn: the race frame's order.
            int at = Game.segmentPos + PlayerSpeed;
            Game.segmentIndex += at / SegmentLength;
            Game.segmentPos = at % SegmentLength;
            MoveTraffic();
            CarSegment = RecordWithTheCar();
            ASSERT_NE(CarSegment, 0);
            const TrackSegment& car = Track[CarSegment];
            CarPosition = car.trafficPos;
            CarSlice = {};
            ClearScreen();
            Begin2D();
            DrawRoad();
            ReadWholeFrame();

            // How far ahead the car stands, in track units: trafficPos beyond its segment's
            // near end.
            const double ahead = CarSegment * SegmentLength + double(car.trafficPos) -
                                 (Game.segmentIndex * SegmentLength + Game.segmentPos);
            if (!CarSlice.seen || ahead < 0) continue; // beyond the walk, or passed
            // The car's rectangle standing on its slice, one pixel inside its edges, clipped
            // to the screen.
            const RoadSlice& s = CarSlice.slice;
            const double size = 170.0 * s.scale;
            const double left = s.centreX + double(car.trafficOffset) * s.scale;
            const double bottom = s.screenY;
            const int x0 = std::max(0, int(left) + 1), x1 = std::min(800, int(left + size) - 1);
            const int y0 = std::max(0, int(bottom - size) + 1), y1 = std::min(600, int(bottom) - 1);
            if (x1 <= x0 || y1 <= y0) continue; // smaller than a pixel, or below the screen
            int area = 0, lit = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    ++area;
                    lit += Near(Pixel(x, y), CarColour);
                }
            ++checked;
            if (ahead < 2 * SegmentLength) ++close;
            EXPECT_GE(lit * 10, area * 9)
                << "frame " << frame << ": trafficPos " << car.trafficPos << ", " << ahead
                << " units ahead: " << lit << " of " << area << " pixels show the car";
        }
        // The run covered the approach from far off and the pass at close range.
        EXPECT_GE(checked, 20);
        EXPECT_GE(close, 3);
    }
}

} // namespace
