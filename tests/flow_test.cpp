// flow_test.cpp -- the program flow on the scripted back end: the menu's choice rules, the
// scenery set-up, how Return and Escape end the loops, the whole run, and the "info" box
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/scripted/script.h"
#include "platform/testhooks.h"
#include "platform/window.h"

namespace {

constexpr std::uint32_t Bit(VirtualKey k) { return 1u << k; }

char ProgramName[] = "frostrally";
char* PlainArgv[] = {ProgramName, nullptr};

// A started program with its display open, shut down at the end of each test.
class Flow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptResetKeys();
        ScriptAnswerYes(false);
        ScriptUseTinySurface(true);
        ResetGameState();
        InitPlatform(1, PlainArgv);
        StartUp();
    }
    void TearDown() override
    {
        ScriptResetKeys();
        ShutDown();
        ScriptUseTinySurface(false);
    }

    // Runs one menu frame per entry, holding exactly the keys of that entry.
    static void MenuFrames(std::initializer_list<std::uint32_t> frames)
    {
        for (std::uint32_t keys : frames) {
            ScriptHoldKeys(keys);
            MenuFrame();
        }
    }
};

TEST_F(Flow, MenuChoiceFollowsTheNumberKeys)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> frames;
        int choice;
    } cases[] = {
        {"nothing pressed", {0, 0}, 0},
        {"all three in one frame: 3 wins", {Bit(Key1) | Bit(Key2) | Bit(Key3)}, 3},
        {"1 and 2 together: 2 wins", {Bit(Key1) | Bit(Key2)}, 2},
        {"1 and 3 together: 3 wins", {Bit(Key1) | Bit(Key3)}, 3},
        {"changed back: the last choice counts", {Bit(Key3), 0, Bit(Key1)}, 1},
        {"changed up and down", {Bit(Key2), Bit(Key3), Bit(Key1), Bit(Key2)}, 2},
        {"released keys keep the choice", {Bit(Key2), 0, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game.menuChoice = 0;
        for (std::uint32_t keys : c.frames) {
            ScriptHoldKeys(keys);
            MenuFrame();
            EXPECT_FALSE(MenuDone());
        }
        EXPECT_EQ(Game.menuChoice, c.choice);
        ScriptReleaseAllKeys();
    }
}

TEST_F(Flow, KeyTappedBetweenTwoFramesStillCounts)
{
    ScriptTapKey(Key2);
    MenuFrame();
    EXPECT_EQ(Game.menuChoice, 2);
    ScriptTapKey(KeyReturn);
    MenuFrame();
    EXPECT_TRUE(MenuDone());
}

TEST_F(Flow, OnlyReturnLeavesTheMenu)
{
    MenuFrames({Bit(KeyEscape), Bit(KeyEscape) | Bit(Key1), Bit(KeyUp) | Bit(KeyLeft)});
    EXPECT_FALSE(MenuDone());
    MenuFrames({Bit(KeyReturn)});
    EXPECT_TRUE(MenuDone());
}

TEST_F(Flow, ChoiceAndReturnInTheSameFrameCount)
{
    MenuFrames({Bit(Key3) | Bit(KeyReturn)});
    EXPECT_TRUE(MenuDone());
    EXPECT_EQ(Game.menuChoice, 3);
}

TEST_F(Flow, SceneryAndTrackFollowTheChoice)
{
    struct Case {
        int choice;
        int scenery;
        std::int32_t args[7];
    } cases[] = {
        {0, 1, {4500, 123, 23, 8, 24, 8, 2}}, // Return alone: the country road
        {1, 1, {4500, 123, 23, 8, 24, 8, 2}},
        {2, 2, {4500, 23, 8, 8, 14, 25, 2}},
        {3, 3, {4500, 23, 2, 0, 23, 5, 3}},
    };
    std::vector<TrackSegment> built(TrackCapacity), expected(TrackCapacity);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << c.choice);
        ResetGameState();
        AllocateTrack();
        ResetRandom();
        Game.menuChoice = c.choice;
        SetUpScenery();
        EXPECT_EQ(Game.scenery, c.scenery);
        EXPECT_EQ(Game.trackLength, 4500);
        GameState builtState = Game;
        std::memcpy(built.data(), Track, TrackCapacity * sizeof(TrackSegment));

        // The same track, built by hand from the arguments this scenery must pass.
        ResetGameState();
        AllocateTrack();
        ResetRandom();
        GenerateTrack(c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5], c.args[6]);
        std::memcpy(expected.data(), Track, TrackCapacity * sizeof(TrackSegment));
        EXPECT_EQ(std::memcmp(built.data(), expected.data(), TrackCapacity * sizeof(TrackSegment)),
                  0);
        EXPECT_EQ(builtState.segmentIndex, Game.segmentIndex);
        EXPECT_EQ(builtState.segmentPos, Game.segmentPos);
    }
}

// Presses made in the menu are forgotten when the race begins; a key still held then counts.
TEST_F(Flow, OnlyEscapeHeldIntoTheRaceEndsItsFirstFrame)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> menu; // keys held in each menu frame before 3 and Return
        bool tapped;                     // Escape also tapped between the last two menu frames
        bool heldIntoRace;               // and so ends it on its first frame
    } cases[] = {
        {"pressed and released in the menu", {Bit(KeyEscape), 0}, false, false},
        {"tapped in the menu", {0}, true, false},
        {"pressed with Return", {}, false, false},
        {"held through the menu into the race", {Bit(KeyEscape)}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptResetKeys();
        AllocateTrack(); // zero again: the generator runs once per track
        for (std::uint32_t keys : c.menu) {
            ScriptHoldKeys(keys);
            MenuFrame();
            EXPECT_FALSE(MenuDone());
        }
        if (c.tapped) ScriptTapKey(KeyEscape);
        const std::uint32_t escape = c.heldIntoRace || c.menu.empty() ? Bit(KeyEscape) : 0;
        ScriptHoldKeys(Bit(Key3) | escape);
        MenuFrame();
        ScriptHoldKeys(Bit(KeyReturn) | escape);
        MenuFrame();
        ASSERT_TRUE(MenuDone());
        if (!c.heldIntoRace) ScriptReleaseAllKeys();
        SetUpScenery();
        StartRace();
        RaceFrame();
        EXPECT_EQ(RaceDone(), c.heldIntoRace);
        if (!c.heldIntoRace) {
            RaceFrame();
            EXPECT_FALSE(RaceDone());
        }
    }
}

// The key that answered the full-screen question (latched while the box was up) does not
// confirm the menu.
TEST(StartUp, KeyPressedBeforeTheMenuIsNoChoice)
{
    ScriptResetKeys();
    ScriptAnswerYes(false);
    ScriptUseTinySurface(true);
    ResetGameState();
    InitPlatform(1, PlainArgv);
    ScriptTapKey(KeyReturn);
    ScriptTapKey(Key2);
    StartUp();
    MenuFrame();
    EXPECT_FALSE(MenuDone());
    EXPECT_EQ(Game.menuChoice, 0);
    ShutDown();
    ScriptUseTinySurface(false);
}

TEST_F(Flow, RaceGoesOnUntilEscape)
{
    MenuFrames({Bit(KeyReturn)});
    SetUpScenery();
    StartRace();
    for (std::uint32_t keys : {0u, Bit(KeyUp), Bit(KeyUp) | Bit(KeyLeft), Bit(KeyReturn)}) {
        ScriptHoldKeys(keys);
        RaceFrame();
        EXPECT_FALSE(RaceDone());
    }
    ScriptHoldKeys(Bit(KeyEscape));
    RaceFrame();
    EXPECT_TRUE(RaceDone());
}

std::vector<std::string> EngineCalls;
void ObserveEngine(const char* call, int number, int value)
{
    if (number == EngineSound)
        EngineCalls.push_back(std::string(call) + " " + std::to_string(value));
}

// The engine sound is at its idle pitch before it starts: a pitch set only by the first frame
// reaches the device a mixing update after the sound began at its recorded rate.
TEST_F(Flow, TheEngineStartsLoopingAtItsIdlePitch)
{
    MenuFrames({Bit(KeyReturn)});
    SetUpScenery();
    EngineCalls.clear();
    SetSoundObserver(ObserveEngine);
    StartRace();
    ScriptReleaseAllKeys();
    RaceFrame();
    SetSoundObserver(nullptr);
    EXPECT_EQ(EngineCalls,
              (std::vector<std::string>{"frequency 8000", "start 1", "frequency 8000"}));
}

// ---------------------------------------------------------------------------------------------
// The whole run

std::vector<int> ObservedFrames;
void ObserveFrame(int frame) { ObservedFrames.push_back(frame); }

TEST(WholeRun, ReturnAndEscapeHeldRunOneMenuFrameAndOneRaceFrameAndExitZero)
{
    ScriptResetKeys();
    ScriptAnswerYes(false);
    ScriptUseTinySurface(true);
    ResetGameState();
    ObservedFrames.clear();
    Observers.frame = ObserveFrame;
    ScriptHoldKeys(Bit(KeyReturn) | Bit(KeyEscape));
    std::uint32_t before = ScriptPresentedFrames();

    EXPECT_EQ(RunGame(1, PlainArgv), 0);

    // The black first picture, one menu frame, one race frame.
    EXPECT_EQ(ScriptPresentedFrames() - before, 3u);
    EXPECT_EQ(ObservedFrames, std::vector<int>{1});
    EXPECT_EQ(Game.scenery, CountryRoad);
    EXPECT_EQ(NativeWindowOf(0), nullptr);
    Observers.frame = nullptr;
    ScriptResetKeys();
    ScriptUseTinySurface(false);
}

// ---------------------------------------------------------------------------------------------
// The "info" box

TEST(InfoBox, ShownOnlyForExactlyInfoAsTheFirstArgument)
{
    struct Case {
        std::vector<const char*> args;
        bool shown;
    } cases[] = {
        {{}, false},
        {{"info"}, true},
        {{"INFO"}, false},
        {{"Info"}, false},
        {{"information"}, false},
        {{"inf"}, false},
        {{"x", "info"}, false},
        {{"info", "x"}, true},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv = {ProgramName};
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        argv.push_back(nullptr);
        SCOPED_TRACE(testing::Message()
                     << "arguments: " << c.args.size() << (c.args.empty() ? "" : " first ")
                     << (c.args.empty() ? "" : c.args[0]));
        ScriptClearBoxes();
        InitPlatform(static_cast<int>(argv.size() - 1), argv.data());
        InitEngine();
        if (c.shown) {
            ASSERT_EQ(ScriptedBoxes().size(), 1u);
            const ScriptedBox& box = ScriptedBoxes()[0];
            EXPECT_FALSE(box.question);
            EXPECT_EQ(box.caption, "QRNrequest");
            EXPECT_FALSE(box.text.empty());
            EXPECT_EQ(box.text.find('\n'), std::string::npos) << "one line";
        } else {
            EXPECT_TRUE(ScriptedBoxes().empty());
        }
    }
}

TEST(InfoBox, ComesBeforeTheFullScreenQuestion)
{
    char info[] = "info";
    char* argv[] = {ProgramName, info, nullptr};
    ScriptClearBoxes();
    ScriptAnswerYes(false);
    ScriptUseTinySurface(true);
    ResetGameState();
    InitPlatform(2, argv);
    StartUp();
    ASSERT_EQ(ScriptedBoxes().size(), 2u);
    EXPECT_EQ(ScriptedBoxes()[0].caption, "QRNrequest");
    EXPECT_TRUE(ScriptedBoxes()[1].question);
    EXPECT_EQ(ScriptedBoxes()[1].text, "Fullscreen?");
    EXPECT_EQ(ScriptedBoxes()[1].caption, ".:frostrally:. .:VRK^TSL:.");
    ShutDown();
    ScriptUseTinySurface(false);
}

} // namespace
