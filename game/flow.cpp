// flow.cpp -- the main routine: start-up, the scenery menu, the race loop and shutdown, one
// frame and one window-event step at a time
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "game/game.h"
#include "platform/clock.h"
#include "platform/image.h"
#include "platform/keyboard.h"
#include "platform/program.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "player/player.h"

// ---------------------------------------------------------------------------------------------
// Constants and state

static const char* const WindowTitle = ".:frostrally:. .:VRK^TSL:.";

RaceObservers Observers;

static struct {
    bool menuDone = false;
    bool raceDone = false;
    int raceFrame = 0;
    long raceSteps = 0;
    StepClock steps = {};
    double raceStart = 0; // on the step clock
} Flow;

// ---------------------------------------------------------------------------------------------
// Helpers

// The shutdown, in order: the music stops (its thread is joined), the display closes (a
// switched mode goes back), the platform's releases, the track. Also the final clean-up of a
// program that ends another way (a signal, a lost display, no OpenGL): each step does nothing
// when what it releases was never made.
static void ReleaseEverything()
{
    PlayModule(nullptr, 0, 0);
    CloseDisplay();
    StopModule();
    CloseAllWindows();
    ReleaseAllSounds();
    ReleaseAllImages();
    ReleaseTrack();
}

// ---------------------------------------------------------------------------------------------
// Operations

void StartUp()
{
    SetFinalCleanup(ReleaseEverything);
    InitEngine();
    InitSound();
    OpenDisplay(ScreenWidth, ScreenHeight, WindowTitle);
    // The key that answered a message box is no choice in the menu.
    ForgetKeyPresses();
    InitFontTable();
    AllocateTrack();
    LoadAssets();
    SetClearColor(0.2f, 0.1f, 0.25f, 1.0f);
    Flow = {};
}

void MenuFrame()
{
    ClearScreen();
    Begin2D();
    DrawText(1, "1 FUER LANDSTRASSE", 50, 50, 25, 22);
    DrawText(1, "2 FUER WALD", 50, 80, 25, 22);
    DrawText(1, "3 FUER BERG", 50, 110, 25, 22);
    DrawText(1, "MIT RETURN BESTAETIGEN", 50, 150, 25, 22);
    // Tested in this order, so with several keys down the highest number wins.
    if (QueryKey(Key1)) Game.menuChoice = 1;
    if (QueryKey(Key2)) Game.menuChoice = 2;
    if (QueryKey(Key3)) Game.menuChoice = 3;
    FlipBuffers();
    PumpEvents(); // the game looks at no event: a close request does nothing
    Flow.menuDone = QueryKey(KeyReturn) != 0;
}

bool MenuDone() { return Flow.menuDone; }

void SetUpScenery()
{
    // menuChoice 1 to 3 picks that scenery; anything else (no key pressed) the country road.
    GenerateScenery(Game.menuChoice);
}

void StartRace()
{
    // Keys pressed in the menu do not count in the race; a key still held does.
    ForgetKeyPresses();
    StartEngineSound();
    const std::uint8_t* module = nullptr;
    std::size_t size = 0;
    // The module's own size is passed, so that a module of another length is never read
    // past its end.
    if (FindResource("music.xm", &module, &size))
        PlayModule(module, static_cast<std::uint32_t>(size), ModuleInMemory);
    Flow.raceFrame = 0;
    Flow.raceSteps = 0;
    Flow.steps = {};
    Flow.raceStart = StepClockSeconds();
    Flow.raceDone = false;
}

// One step of the race: the keys, the driving model with its sounds, the traffic, and the
// steering settling back.
static void RaceStep()
{
    DriveCar();
    MoveTraffic();
    DecaySteering();
    Flow.raceSteps++;
}

void RaceFrame()
{
    const int steps = StepsDue(Flow.steps, StepClockSeconds());
    for (int i = 0; i < steps; ++i)
        RaceStep();
    ClearScreen();
    Begin2D();
    DrawSprite(Textures.sky, 0, 0, ScreenWidth, ScreenHeight, 0, 1, 1, 1, 1);
    DrawRoad();
    DrawDashboard();
    DrawCar();
    FlipBuffers();
    PumpEvents();
    Flow.raceFrame++;
    if (Observers.frame) Observers.frame(Flow.raceFrame);
    Flow.raceDone = QueryKey(KeyEscape) != 0;
}

bool RaceDone() { return Flow.raceDone; }

// With FROSTRALLY_RACE_REPORT set, the end of the race says how long it ran on the step clock,
// how many frames and steps that took, how many steps' time frames too slow to catch up gave up,
// and where the car got to: for checking the pace of the real game from outside.
static void ReportRace()
{
    if (!std::getenv("FROSTRALLY_RACE_REPORT")) return;
    std::fprintf(
        stderr,
        "frostrally: race of %.3f s: %d frames, %ld steps, %.0f dropped, segment %d at %d\n",
        StepClockSeconds() - Flow.raceStart, Flow.raceFrame, Flow.raceSteps, Flow.steps.dropped,
        int(Game.segmentIndex), int(Game.segmentPos));
}

void ShutDown()
{
    SetFinalCleanup(nullptr);
    ReleaseEverything();
}

constexpr std::size_t ReserveBytes = 32u << 20;

int RunGame(int argc, char** argv)
{
    InitPlatform(argc, argv);
    // A picture that finds no memory is left out, and the game runs on without it; memory that
    // runs out for anything else ends the game through the final clean-up, with one line. The
    // clean-up's own calls (the X connection, the GL driver) need some memory too: a reserve
    // kept from the start is given back for them.
    auto reserve = std::make_unique_for_overwrite<char[]>(ReserveBytes);
    try {
        StartUp();
        do
            MenuFrame();
        while (!MenuDone());
        SetUpScenery();
        StartRace();
        do
            RaceFrame();
        while (!RaceDone());
    } catch (const std::bad_alloc&) {
        reserve.reset();
        std::fprintf(stderr, "frostrally: out of memory\n");
        EndProgramWith(1);
    }
    ReportRace();
    ShutDown();
    return 0;
}
