// track.cpp -- the track generator: bends, slopes, markings, verge objects, gantries, trees and
// the two traffic cars, from seven arguments per scenery
#include <cstdint>

#include "game/game.h"

// ---------------------------------------------------------------------------------------------
// Constants

namespace {

constexpr int StartZoneEnd = 20;  // records 0..20 are straight and level
constexpr int EndZoneLength = 21; // records last-21..last likewise
constexpr int StartGantryIndex = 15;
constexpr int StartGantryOffset = -450;
constexpr int GoalGantryBack = 14;  // the GOAL gantry stands on record last-14
constexpr float ChevronBend = 2.0f; // bends sharper than this get chevron boards
constexpr float TrafficSpeed = 40.0f;

struct TrafficStart {
    int index;
    int offset;
};
constexpr TrafficStart TrafficStarts[2] = {{22, -100}, {28, -60}};

struct TreeGroup {
    std::int32_t TrackSegment::*kind;
    std::int32_t TrackSegment::*offset;
    int baseOffset;
};
constexpr TreeGroup TreeGroups[4] = {
    {&TrackSegment::treeKind1, &TrackSegment::treeOffset1, 600},  // right of the road, near
    {&TrackSegment::treeKind2, &TrackSegment::treeOffset2, 1100}, // left, near
    {&TrackSegment::treeKind3, &TrackSegment::treeOffset3, 1100}, // right, far
    {&TrackSegment::treeKind4, &TrackSegment::treeOffset4, 1600}, // left, far
};

// The generator's arguments per scenery, after the length.
struct SceneryArguments {
    std::int32_t seed, hillRarity, hillRange, curveRarity, curveRange, treeSpacing;
};
constexpr std::int32_t RaceLength = 4500;
constexpr SceneryArguments SceneryTable[4] = {
    {0, 0, 0, 0, 0, 0},     // unused: a choice outside 1..3 drives the country road
    {123, 23, 8, 24, 8, 2}, // 1 country road
    {23, 8, 8, 14, 25, 2},  // 2 forest
    {23, 2, 0, 23, 5, 3},   // 3 mountain: a slope range of 0 never slopes
};

// ---------------------------------------------------------------------------------------------
// Helpers

// A run of bends or slopes: while a run is on, a draw below 2 ends it; while none is, a draw of
// 0 starts one with a value drawn from -range/2 .. range - range/2 (which may itself be 0).
std::int32_t NextRun(std::int32_t current, std::int32_t rarity, std::int32_t range)
{
    if (current != 0) {
        if (RandomUpTo(rarity) < 2) return 0;
        return current;
    }
    if (RandomUpTo(rarity) == 0) return RandomUpTo(range) - range / 2;
    return 0;
}

// Start and end zones: straight, level, round signs on both verges, and the zone marking on
// the records that the even marking does not cover later.
void MarkZone(int first, int last)
{
    for (int i = first < 0 ? 0 : first; i <= last; ++i) {
        TrackSegment& t = Track[i];
        t.hill = 0.0f;
        t.marking = ZoneMarking;
        t.curve = 0.0f;
        t.leftSide = RoundSign;
        t.rightSide = RoundSign;
    }
}

// The generator writes indexes 0..length+1; a length that would not fit the array (or is
// negative) is cut to what fits rather than writing past it.
int LastIndex(std::int32_t length)
{
    if (length < 0) return 0;
    if (length >= TrackCapacity - 1) return TrackCapacity - 1;
    return length + 1;
}

// Bends, slopes, stripes and the plain marking of every record 0..last.
void LayRoad(int last, std::int32_t hillRarity, std::int32_t hillRange, std::int32_t curveRarity,
             std::int32_t curveRange)
{
    std::int32_t bend = 0;
    std::int32_t slope = 0;
    std::int8_t height = 0; // wraps like the 8-bit counter it is; the limit keeps it small
    std::int8_t stripeSign = -1;
    for (int i = 0; i <= last; ++i) {
        bend = NextRun(bend, curveRarity, curveRange);
        slope = NextRun(slope, hillRarity, hillRange);
        if (height + slope > hillRange || height + slope < -hillRange) slope = 0;
        height = static_cast<std::int8_t>(height + slope);

        TrackSegment& t = Track[i];
        t.hill = static_cast<float>(slope);
        t.marking = PlainMarking;
        t.curve = static_cast<float>(bend);
        stripeSign = static_cast<std::int8_t>(-stripeSign);
        t.stripe = stripeSign == 1 ? 1 : 0;
        t.width = RoadWidth;
    }
}

// The start zone and gantry sit at fixed records, inside the array whatever the length; on a
// track shorter than the end zone the end zone starts at record 0 and the GOAL gantry is left
// out rather than written before the array.
void MarkStartAndGoal(int last)
{
    MarkZone(0, StartZoneEnd);
    Track[StartGantryIndex].centreKind = StartGantry;
    Track[StartGantryIndex].centreOffset = StartGantryOffset;
    MarkZone(last - EndZoneLength, last);
    if (last - GoalGantryBack >= 0) Track[last - GoalGantryBack].centreKind = GoalGantry;
}

// The even marking, posts on both verges and chevron boards outside the sharp bends.
void MarkVerges(int last)
{
    for (int i = 0; i <= last; i += 2)
        Track[i].marking = EvenMarking;
    for (int i = 0; i <= last; i += 4)
        Track[i].leftSide = Post;
    for (int i = 0; i <= last; i += 4)
        Track[i].rightSide = Post;
    for (int i = 0; i <= last; i += 2) {
        // A board on the outside verge: a right bend gets it on the left and the other way round.
        if (Track[i].curve > ChevronBend) Track[i].leftSide = Chevron;
        if (Track[i].curve < -ChevronBend) Track[i].rightSide = Chevron;
    }
}

// Each group places fewer trees than there are records, so looking for a free record always
// ends. A spacing of 0 or less places none instead of dividing by zero.
void PlantTrees(int last, std::int32_t treeSpacing)
{
    int trees = treeSpacing > 0 ? last / treeSpacing : 0;
    for (const TreeGroup& group : TreeGroups) {
        for (int n = 0; n < trees; ++n) {
            std::int32_t s;
            do
                s = RandomUpTo(last);
            while (Track[s].*group.kind != 0);
            Track[s].*group.kind = RandomUpTo(3) + 1;
            Track[s].*group.offset = RandomUpTo(300) + group.baseOffset;
        }
    }
}

void PlaceTraffic()
{
    for (const TrafficStart& car : TrafficStarts) {
        TrackSegment& t = Track[car.index];
        t.trafficFlag = TrafficCarHere;
        t.trafficOffset = car.offset;
        t.trafficSpeed = TrafficSpeed;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Operations

void GenerateTrack(std::int32_t length, std::int32_t seed, std::int32_t hillRarity,
                   std::int32_t hillRange, std::int32_t curveRarity, std::int32_t curveRange,
                   std::int32_t treeSpacing)
{
    if (!Track) AllocateTrack();
    const int last = LastIndex(length);
    if (seed != 0) SeedRandom(static_cast<std::uint32_t>(seed));
    LayRoad(last, hillRarity, hillRange, curveRarity, curveRange);
    MarkStartAndGoal(last);
    MarkVerges(last);
    PlantTrees(last, treeSpacing);
    Game.segmentIndex = 1;
    Game.segmentPos = 0;
    PlaceTraffic();
}

void GenerateScenery(int choice)
{
    int scenery = choice >= CountryRoad && choice <= Mountain ? choice : CountryRoad;
    const SceneryArguments& a = SceneryTable[scenery];
    GenerateTrack(RaceLength, a.seed, a.hillRarity, a.hillRange, a.curveRarity, a.curveRange,
                  a.treeSpacing);
    // Set after generating: a track that first has to be allocated starts at trackLength 1.
    Game.trackLength = RaceLength;
    Game.scenery = scenery;
}
