// game.h -- the race game's shared state: the track array and its codes, GameState, the race
// textures and observers, and the operations of the race (program flow, assets, generator,
// driving, traffic, road, dashboard).
#pragma once

#include <cstdint>

#include "engine/engine.h"

// ---------------------------------------------------------------------------------------------
// Track and race state (state.cpp)

constexpr int TrackCapacity = 30001;
constexpr int SegmentLength = 300; // track units
constexpr int RoadWidth = 1200;    // track units

enum Scenery { CountryRoad = 1, Forest = 2, Mountain = 3 };

// The race's screen, in pixels.
constexpr int ScreenWidth = 800;
constexpr int ScreenHeight = 600;

// The codes a track record holds (written by track.cpp, read by the road, slice and roadside):
// the marking of a segment, what stands across the road, what stands on either verge, and
// whether a traffic car is in the record.
enum Marking { ZoneMarking = 1, EvenMarking = 2, PlainMarking = 3 }; // ZoneMarking: start, end
enum CentreKind { NoCentreObject = 0, StartGantry = 2, GoalGantry = 3 };
enum SideObject { NoSideObject = 0, Post = 1, Chevron = 2, RoundSign = 3 };
constexpr std::int32_t TrafficCarHere = 1; // trafficFlag of a record with a traffic car in it

// One record of the track: 24 slots of 32 bits; slots 5, 14 and 15 stay zero.
struct TrackSegment {
    float curve;
    float hill;
    std::int32_t width;
    std::int32_t stripe;
    std::int32_t marking;
    std::int32_t unused5;
    std::int32_t centreKind;
    std::int32_t centreOffset;
    std::int32_t trafficFlag;
    std::int32_t trafficOffset;
    float trafficPos;
    float trafficSpeed;
    std::int32_t leftSide;
    std::int32_t rightSide;
    std::int32_t unused14;
    std::int32_t unused15;
    std::int32_t treeKind1;
    std::int32_t treeKind2;
    std::int32_t treeOffset1;
    std::int32_t treeOffset2;
    std::int32_t treeKind3;
    std::int32_t treeKind4;
    std::int32_t treeOffset3;
    std::int32_t treeOffset4;
};
static_assert(sizeof(TrackSegment) == 24 * 4, "a track record is 24 slots of 32 bits");

struct GameState {
    float speed;
    float lateral;
    float steer;
    std::int32_t segmentIndex;
    std::int32_t segmentPos;
    std::int32_t distance;
    float oilTemp;
    std::int32_t trackLength;
    std::int32_t scenery;
    std::int32_t menuChoice;
};

extern GameState Game;
extern TrackSegment* Track; // TrackCapacity records, allocated zero-filled at start-up

// The one way to read a record: the record at index, or outside the array (and before it is
// allocated) a record of zeros, as every record beyond the generated track is: no bend, no
// slope, no width, nothing placed on it. The writers (generator, traffic) keep inside the array.
extern const TrackSegment ZeroSegment;
inline const TrackSegment& TrackAt(std::int32_t index)
{
    return Track && index >= 0 && index < TrackCapacity ? Track[index] : ZeroSegment;
}

// Allocates the zero-filled track array (once) and sets trackLength 1, scenery 1.
void AllocateTrack();
void ReleaseTrack();
// Puts the whole race state back to its process-start values (for tests).
void ResetGameState();

// The traffic cars that the road walk has met on their segment's far slice and not drawn yet
// (roadside.cpp): each waits for the first slice at or nearer than its place on the road.
struct WaitingTrafficCar {
    std::int32_t segment;
    float position; // its trafficPos: track units from the segment's near end
    std::int32_t offset;
};
constexpr int MostWaitingTrafficCars = 8; // the game has two
struct WaitingTraffic {
    WaitingTrafficCar cars[MostWaitingTrafficCars];
    int count;
};
extern WaitingTraffic Waiting; // emptied by ResetGameState and at the end of every walk

// ---------------------------------------------------------------------------------------------
// Textures of the race (assets.cpp)

constexpr int CarPoses = 13; // 0 hard left, 6 straight ahead, 12 hard right

struct RaceTextures {
    TextureHandle sky, post, chevronRight, chevronLeft, keepRight, keepLeft, start, goal, needle,
        dial;
    TextureHandle trees[3][4]; // [picture 1..2][scenery 1..3]
    TextureHandle ground[4];   // [scenery 1..3]
    TextureHandle car[CarPoses];
};
extern RaceTextures Textures;

enum GameSound { EngineSound = 1, SkidSound = 2, OffRoadSound = 3 };

void LoadAssets();

// ---------------------------------------------------------------------------------------------
// Program flow (flow.cpp)

// The whole program: start-up, menu, race, shutdown. Returns the exit code (0).
int RunGame(int argc, char** argv);
// The pieces of the flow, for the tests and the replay harness.
void StartUp();
void MenuFrame();    // one frame of the menu
bool MenuDone();     // Return was pressed in the last menu frame
void SetUpScenery(); // scenery and generator from menuChoice
void StartRace();
void RaceFrame(); // one frame of the race
bool RaceDone();  // Escape was pressed in the last race frame
void ShutDown();

// One horizontal slice of the road as the road walk hands it to DrawRoadSlice: the track
// record it shows, its centre column and row, half the road's width in track units, the scale
// of a track unit in pixels, the record's stripe and marking, and the walk step (0 nearest the
// car). farEnd marks the farthest slice of its record, which also draws the record's sprites;
// position is where along its record the slice lies, in track units from the near end.
struct RoadSlice {
    std::int32_t segment;
    float centreX;
    std::int32_t halfWidth;
    float screenY;
    float scale;
    std::int32_t stripe;
    std::int32_t marking;
    std::int32_t sliceIndex;
    bool farEnd;
    float position = 0.0f;
};

// Hooks for the replay harness and the tests to record what the race did; nullptr in the game.
struct RaceObservers {
    void (*frame)(int frame) = nullptr;              // after every presented frame, from 1
    void (*slice)(const RoadSlice& slice) = nullptr; // every slice, before it is drawn
};
extern RaceObservers Observers;

// ---------------------------------------------------------------------------------------------
// Step clock (steps.cpp)

constexpr int StepsPerSecond = 60;
constexpr int MaxStepsPerFrame = 8;

struct StepClock {
    double last;    // the step clock's time at the last frame, in seconds
    double owed;    // steps of time passed and not yet run (negative: run ahead)
    double dropped; // steps of time given up because frames were too slow to catch up
    bool running;   // false until the first frame
};

// The race steps the frame at `now` (seconds on the step clock) runs: as many as 1/60 s have
// passed since the last frame, rounded with the remainder carried, at most MaxStepsPerFrame;
// 1 for the first frame.
int StepsDue(StepClock& clock, double now);

// ---------------------------------------------------------------------------------------------
// Track generator (random.cpp, track.cpp)

void SeedRandom(std::uint32_t seed);
std::int32_t RandomUpTo(std::int32_t n);
void ResetRandom(); // back to never seeded (for tests)
void GenerateTrack(std::int32_t length, std::int32_t seed, std::int32_t hillRarity,
                   std::int32_t hillRange, std::int32_t curveRarity, std::int32_t curveRange,
                   std::int32_t treeSpacing);
// The scenery set-up after the menu: trackLength 4500, scenery = choice (1..3; anything else is
// the country road) and GenerateTrack with that scenery's arguments. The one place that holds
// the per-scenery arguments (the game's flow and trackdump both use it).
void GenerateScenery(int choice);

// ---------------------------------------------------------------------------------------------
// Driving model (driving.cpp) and traffic (traffic.cpp)

// The car's move in one race frame: keys, speed, position, drift, limits, slope, drag, oil,
// sounds. DecaySteering lets the steering settle back towards straight ahead, once a frame
// after the move; DrawCar draws the car in the pose of the steering.
void DriveCar();
// The engine sound's start at the race's beginning: looping, at the pitch of the car's speed.
void StartEngineSound();
void DecaySteering();
void DrawCar();
void MoveTraffic();

// ---------------------------------------------------------------------------------------------
// Road projection (road.cpp), road slice (slice.cpp), roadside objects (roadside.cpp)

void DrawRoad();
void DrawRoadSlice(const RoadSlice& slice);
// The sprites of the slice's record, darkened by spriteShade. Its traffic car waits in Waiting
// for DrawWaitingTrafficCars(slice), which draws every waiting car whose place the slice has
// reached, standing on that slice: DrawRoadSlice calls it before drawing its slice, so that
// only what lies in front of the car covers it. A car the walk never reaches stands behind the
// nearest slice, below the screen, and is not drawn.
void DrawRoadsideObjects(const RoadSlice& slice, float spriteShade);
void DrawWaitingTrafficCars(const RoadSlice& slice);

// ---------------------------------------------------------------------------------------------
// Dashboard (dashboard.cpp)

void DrawDashboard();

// ---------------------------------------------------------------------------------------------
// Number conversions of the race

// Float to integer, rounded to nearest with ties to even.
std::int32_t RoundEven(double value);
