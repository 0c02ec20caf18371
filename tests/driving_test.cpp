// driving_test.cpp -- the driving model: short scripted situations frame by frame, the sounds it
// starts and the engine pitch it sets, the skid and oil timelines, and the car's pose
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/keyboard.h"
#include "platform/scripted/script.h"
#include "platform/testhooks.h"
#include "tests/helpers/gl_fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Fixture: a display for the car sprite, a flat track of 4500 segments, the sound calls of each
// frame recorded

std::vector<std::string> Calls;

void RecordCall(const char* call, int number, int value)
{
    Calls.push_back(std::string(call) + " " + std::to_string(number) + " " + std::to_string(value));
}

constexpr std::uint32_t Up = 1u << KeyUp;
constexpr std::uint32_t Down = 1u << KeyDown;
constexpr std::uint32_t Left = 1u << KeyLeft;
constexpr std::uint32_t Right = 1u << KeyRight;

class DrivingTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        AllocateTrack();
        ResetGameState();
        Game.trackLength = 4500;
        ShapeTrack(0, 0);
        ScriptResetKeys();
        Calls.clear();
        SetSoundObserver(RecordCall);
    }
    void TearDown() override
    {
        SetSoundObserver(nullptr);
        ScriptResetKeys();
    }

    static void ShapeTrack(float curve, float hill)
    {
        for (int i = 0; i <= 4501; ++i) {
            Track[i].curve = curve;
            Track[i].hill = hill;
            Track[i].width = RoadWidth;
        }
    }

    // One race frame of the car: the move, the steering decay and the sprite. Returns the sound
    // calls of that frame.
    static std::vector<std::string> Frame(std::uint32_t keys)
    {
        ScriptHoldKeys(keys);
        Calls.clear();
        DriveCar();
        DecaySteering();
        ClearScreen();
        Begin2D();
        DrawCar();
        return Calls;
    }
};

struct Car {
    float speed, lateral, steer;
    int index, pos, distance;
    float oil;
};

std::string Describe(const Car& c)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "speed %.9g lateral %.9g steer %.9g index %d pos %d distance %d oil %.9g",
                  double(c.speed), double(c.lateral), double(c.steer), c.index, c.pos, c.distance,
                  double(c.oil));
    return text;
}

// ---------------------------------------------------------------------------------------------
// Short situations

struct DriveCase {
    const char* name;
    Car start;
    float curve, hill; // of every record
    std::uint32_t keys;
    int frames;
    Car end;                            // after the last frame's steering decay
    std::vector<std::string> lastCalls; // sound calls of the last frame, in order
};

const std::string Hz = "frequency 1 ";
const std::string OffRoad = "start 3 0";
const std::string Skid = "start 2 0";

// Expected values worked out by hand with float stores. Notes per case:
// clang-format off
const DriveCase DriveCases[] = {
    // 0.8 moves the car to position 1; 0.8f x 0.994f stores as the float just above 0.7952f; the oil
    // cools below 0 and is clamped; pitch 0.7952 x 250 + 8000 = 8198.8 -> 8199.
    {"up from standstill", {0, 0, 0, 1, 0, 0, 0}, 0, 0, Up, 1,
     {0.79520005f, 0, 0, 1, 1, 0, 0}, {Hz + "8199"}},
    // Position 0 at index 1 puts the car on index 0, and it stays there.
    {"standstill at index 1", {0, 0, 0, 1, 0, 0, 0}, 0, 0, 0, 2,
     {0, 0, 0, 0, 0, 0, 0}, {Hz + "8000"}},
    // Index 2 still counts as the very start; index 3 is the first that backs off.
    {"standstill at index 2", {0, 0, 0, 2, 0, 0, 0}, 0, 0, 0, 1,
     {0, 0, 0, 0, 0, 0, 0}, {Hz + "8000"}},
    {"standstill at index 3", {0, 0, 0, 3, 0, 0, 0}, 0, 0, 0, 1,
     {0, 0, 0, 2, 300, 0, 0}, {Hz + "8000"}},
    // Position 0 at index 5 backs to 300 of index 4; the next frames hand over and back again.
    {"standstill at index 5", {0, 0, 0, 5, 0, 1234, 0}, 0, 0, 0, 1,
     {0, 0, 0, 4, 300, 1234, 0}, {Hz + "8000"}},
    {"standstill at index 5, three frames", {0, 0, 0, 5, 0, 1234, 0}, 0, 0, 0, 3,
     {0, 0, 0, 4, 300, 1234, 0}, {Hz + "8000"}},
    // 10.45 rounds back to 10; 0.45 x 0.994 = 0.4473.
    {"speed below 0.5 does not move", {0.45f, 0, 0, 7, 10, 0, 0}, 0, 0, 0, 1,
     {0.4473f, 0, 0, 7, 10, 0, 0}, {Hz + "8112"}},
    // 11.5 rounds to 12, 10.5 to 10 (ties to even).
    {"speed 0.5 from an odd position", {0.5f, 0, 0, 7, 11, 0, 0}, 0, 0, 0, 1,
     {0.497f, 0, 0, 7, 12, 0, 0}, {Hz + "8124"}},
    {"speed 0.5 from an even position", {0.5f, 0, 0, 7, 10, 0, 0}, 0, 0, 0, 1,
     {0.497f, 0, 0, 7, 10, 0, 0}, {Hz + "8124"}},
    // 46/23 = 2 each way and 1.5 each way cancel; steer 3 decays to 2.82; 46 x 0.994 = 45.724.
    {"left and right together", {46, 10, 3, 7, 10, 0, 0}, 0, 0, Left | Right, 1,
     {45.723999f, 10, 2.82f, 7, 56, 0, 0}, {Hz + "19431"}},
    // (10 + 0.8 - 0.2) x 0.994 = 10.5364.
    {"up and down together", {10, 0, 0, 7, 10, 0, 0}, 0, 0, Up | Down, 1,
     {10.5364008f, 0, 0, 7, 21, 0, 0}, {Hz + "10634"}},
    // 119 + 40/23 = 120.739 is off the road: 40 x 0.98 x 0.994 = 38.9648.
    {"off the road on the right", {40, 119, 0, 7, 10, 0, 0}, 0, 0, Right, 1,
     {38.9648018f, 120.739128f, 1.41f, 7, 50, 0, 0}, {OffRoad, Hz + "17741"}},
    // 149 + 2 is clamped to 150.
    {"clamped at the right limit", {46, 149, 0, 7, 10, 0, 0}, 0, 0, Right, 1,
     {44.8095207f, 150, 1.41f, 7, 56, 0, 0}, {OffRoad, Hz + "19202"}},
    {"off the road on the left", {10, -121, 0, 7, 10, 0, 0}, 0, 0, 0, 1,
     {9.74120045f, -121, 0, 7, 20, 0, 0}, {OffRoad, Hz + "10435"}},
    // Only the sign of the bend counts: 20/20 = 1 outward.
    {"left bend pushes right", {20, 0, 0, 7, 10, 0, 0}, -7, 0, 0, 1,
     {19.8800011f, 1, 0, 7, 30, 0, 0}, {Hz + "12970"}},
    {"right bend pushes left", {20, 0, 0, 7, 10, 0, 0}, 5, 0, 0, 1,
     {19.8800011f, -1, 0, 7, 30, 0, 0}, {Hz + "12970"}},
    // At zero speed neither the key nor the bend moves the car sideways.
    {"steering at standstill", {0, 5, 0, 7, 10, 0, 0}, -3, 0, Left, 1,
     {0, 5, -1.41f, 7, 10, 0, 0}, {Hz + "8000"}},
    // (20 + 0.2) x 0.994 = 20.0788.
    {"falling segment", {20, 0, 0, 7, 10, 0, 0}, 0, -1, 0, 1,
     {20.0788002f, 0, 0, 7, 30, 0, 0}, {Hz + "13020"}},
    // -0.2 x 0.994 ends the frame below 0; the next frame's limit brings it back first.
    {"climb from standstill", {0, 0, 0, 7, 10, 0, 0}, 0, 2, 0, 1,
     {-0.198800012f, 0, 0, 7, 10, 0, 0}, {Hz + "7950"}},
    {"climb from standstill, two frames", {0, 0, 0, 7, 10, 0, 0}, 0, 2, 0, 2,
     {-0.198800012f, 0, 0, 7, 10, 0, 0}, {Hz + "7950"}},
    // 150.3 is cut to 150, +0.2 downhill, x 0.994 = 149.2988; the oil heats by 149.2988/250
    // after cooling to -0.1: 0.497195.
    {"top speed downhill", {149.5f, 0, 0, 7, 10, 0, 0}, 0, -1, Up, 1,
     {149.298798f, 0, 0, 7, 160, 0, 0.497195184f}, {Hz + "45325"}},
    {"brake below zero", {0.1f, 0, 0, 7, 10, 0, 0}, 0, 0, Down, 1,
     {0, 0, 0, 7, 10, 0, 0}, {Hz + "8000"}},
    // 290 + 20.5 = 310.5 -> 310: next segment at 10; the distance grows by 20.5 -> 120 (even).
    {"hand-over adds the speed to the distance", {20.5f, 0, 0, 7, 290, 100, 0}, 0, 0, 0, 1,
     {20.3770008f, 0, 0, 8, 10, 120, 0}, {Hz + "13094"}},
    // Index 4501 starts the track over; lateral, steer and oil carry on.
    {"passing index 4500", {10, 7, 2, 4500, 299, 5000, 50}, 0, 0, 0, 1,
     {0, 7, 1.88f, 1, 0, 0, 49.9000015f}, {Hz + "8000"}},
    {"reaching index 4500", {10, 0, 0, 4499, 299, 5000, 0}, 0, 0, 0, 1,
     {9.94000053f, 0, 0, 4500, 9, 5010, 0}, {Hz + "10485"}},
    // 50 x 0.994 = 49.7, then the warm oil (100.4) takes 0.05 more.
    {"oil above 100", {50, 0, 0, 7, 10, 0, 100.5f}, 0, 0, 0, 1,
     {49.6500015f, 0, 0, 7, 60, 0, 100.400002f}, {Hz + "20413"}},
    // 145.05 - 0.1 + 129.22/250 = 145.4669 > 145: the car stops dead.
    {"oil above 145", {130, 0, 0, 7, 10, 0, 145.05f}, 0, 0, 0, 1,
     {0, 0, 0, 7, 140, 0, 145.466873f}, {Hz + "8000"}},
    // Off the road and skidding in one frame: off-road sound first, then the skid.
    {"off-road and skid sounds in order", {120, 125, 25, 7, 10, 0, 0}, 0, 0, 0, 1,
     {116.894409f, 125, 23.5f, 7, 130, 0, 0}, {OffRoad, Skid, Hz + "37224"}},
};
// clang-format on

TEST_F(DrivingTest, ShortSituations)
{
    for (const DriveCase& c : DriveCases) {
        SCOPED_TRACE(c.name);
        ResetGameState();
        Game.trackLength = 4500;
        ShapeTrack(c.curve, c.hill);
        Game.speed = c.start.speed;
        Game.lateral = c.start.lateral;
        Game.steer = c.start.steer;
        Game.segmentIndex = c.start.index;
        Game.segmentPos = c.start.pos;
        Game.distance = c.start.distance;
        Game.oilTemp = c.start.oil;
        std::vector<std::string> calls;
        for (int f = 0; f < c.frames; ++f)
            calls = Frame(c.keys);
        Car got{Game.speed,      Game.lateral,  Game.steer,  Game.segmentIndex,
                Game.segmentPos, Game.distance, Game.oilTemp};
        EXPECT_EQ(Describe(got), Describe(c.end));
        EXPECT_EQ(calls, c.lastCalls);
    }
}

// ---------------------------------------------------------------------------------------------
// Timelines

TEST_F(DrivingTest, SkidStartsOnTheTwentySeventhFrameOfSteering)
{
    // Up and Left held on a left bend from 120: the bend pushes out by speed/20 and the key back
    // by speed/23, so the car stays on the road. steer at the skid check of frame n is 25 (1 - 0.94^n):
    // 19.997 at frame 26, 20.297 at 27; the skid then restarts on every frame.
    ShapeTrack(-1, 0);
    Game.speed = 120;
    Game.segmentIndex = 7;
    Game.segmentPos = 10;
    for (int frame = 1; frame <= 30; ++frame) {
        std::vector<std::string> calls = Frame(Up | Left);
        bool skid = !calls.empty() && calls.front() == Skid;
        EXPECT_EQ(skid, frame >= 27) << "frame " << frame;
        EXPECT_EQ(calls.size(), frame >= 27 ? 2u : 1u) << "frame " << frame;
    }
    EXPECT_LT(Game.lateral, 120.0f) << "stayed on the road";
}

TEST_F(DrivingTest, NoSkidBelowSkidSpeed)
{
    ShapeTrack(-1, 0);
    Game.speed = 105;
    Game.segmentIndex = 7;
    Game.segmentPos = 10;
    for (int frame = 1; frame <= 40; ++frame) {
        std::vector<std::string> calls = Frame(Left);
        ASSERT_EQ(calls.size(), 1u) << "frame " << frame;
    }
    EXPECT_LT(Game.steer, -20.0f) << "the steering was past the skid limit";
}

TEST_F(DrivingTest, HotOilStallsTheCarFromAColdStart)
{
    // Up held on level road from standstill: the speed settles near 132.5, the oil heats by
    // speed/250 - 0.1 a frame, passes 100 in frame 718, 145 in frame 826 (the car stops dead),
    // and cools to 145 or below in frame 828, when the car moves again.
    Game.segmentIndex = 1;
    int over100 = 0, stall = 0, moving = 0;
    for (int frame = 1; frame <= 1000 && !moving; ++frame) {
        Frame(Up);
        if (!over100 && Game.oilTemp > 100) over100 = frame;
        if (!stall && frame > 1 && Game.speed == 0) stall = frame;
        if (stall && !moving && Game.speed > 0) moving = frame;
    }
    EXPECT_EQ(over100, 718);
    EXPECT_EQ(stall, 826);
    EXPECT_EQ(moving, 828);
    EXPECT_EQ(Game.segmentIndex, 294);
    EXPECT_EQ(Game.distance, 34533);
}

TEST_F(DrivingTest, EngineFollowsTheSpeedOnEveryFrame)
{
    // Every frame sets the engine pitch once, even when nothing else happens.
    for (int frame = 1; frame <= 5; ++frame)
        EXPECT_EQ(Frame(0), std::vector<std::string>{Hz + "8000"}) << "frame " << frame;
}

// ---------------------------------------------------------------------------------------------
// Car pose

std::uint8_t PoseRed(int pose) { return static_cast<std::uint8_t>(40 + 15 * pose); }

TEST_F(DrivingTest, PoseIsTheTruncatedDecayedSteerOverFive)
{
    for (int pose = 0; pose < 13; ++pose) {
        std::uint32_t colour = 60u << 16 | 200u << 8 | PoseRed(pose); // 0x00BBGGRR
        Textures.car[pose] = TextureOf(BmpPicture{4, 4, std::vector<std::uint32_t>(16, colour)});
    }
    struct Case {
        float steer; // before the decay
        int pose;
    };
    const Case cases[] = {
        {0, 6},   {5, 6}, // 4.7 -> 4 -> 0
        {-5, 6},          // -4.7 -> -4 -> 0: truncation, not the floor
        {-10, 5},         // -9.4 -> -9 -> -1
        {10, 7},          // 9.4 -> 9 -> 1
        {20, 9},          // 18.8 -> 18 -> 3
        {25, 10},         // 23.5 -> 23 -> 4
        {-25, 2},         // -23.5 -> -23 -> -4
    };
    for (const Case& c : cases) {
        Game.steer = c.steer;
        DecaySteering();
        ClearScreen();
        Begin2D();
        DrawCar(); // draws the decayed steer and leaves it alone
        std::uint8_t rgba[4];
        ReadFramePixels(318 + 85, 450 + 85, 1, 1, rgba);
        int shown = -1;
        for (int pose = 0; pose < 13; ++pose)
            if (std::abs(int(rgba[0]) - PoseRed(pose)) <= 2 && std::abs(int(rgba[1]) - 200) <= 2)
                shown = pose;
        EXPECT_EQ(shown, c.pose) << "steer " << c.steer << " pixel " << int(rgba[0]) << ","
                                 << int(rgba[1]) << "," << int(rgba[2]);
        EXPECT_FLOAT_EQ(Game.steer, c.steer * 0.94f);
    }
    // The sprite covers exactly 318..487 x 450..619: nothing of it left of x 318.
    Game.steer = 0;
    ClearScreen();
    Begin2D();
    DrawCar();
    std::uint8_t outside[4], inside[4];
    ReadFramePixels(317, 500, 1, 1, outside);
    ReadFramePixels(318, 500, 1, 1, inside);
    EXPECT_NE(int(outside[1]), 200);
    EXPECT_EQ(int(inside[1]), 200);
    for (TextureHandle& t : Textures.car)
        t = 0;
}

} // namespace
