// replay.cpp -- the headless replay harness: runs the real start-up, menu and race loop on the
// scripted back end with keys read from a file, and writes what it saw: the race state after
// every frame, the sound calls, the road slices of chosen frames, pictures and the music.
//
//   replay --scenery N --keys FILE [--frames K] [--state] [--events] [--slices F]...
//          [--shot F:PATH.png]... [--audio PATH.wav] [--realtime]
//
// FILE holds lines "COUNT KEYS": KEYS are letters of U, D, L, R held for COUNT race frames, or
// "-" for none ('#' starts a comment). Without --frames the race ends with the script's last
// frame; with it after K frames, holding no keys past the script's end. --realtime presents the
// race frames at 60 a second, as the game does, so that the sound effects (heard through
// OpenAL, e.g. its wave back end) play against the frames as a player hears them.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "platform/platform.h"
#include "platform/scripted/script.h"
#include "tools/shared/png.h"

// ---------------------------------------------------------------------------------------------
// State

struct Shot {
    int frame; // 0: the last menu frame
    std::string path;
    bool taken = false;
};

static struct {
    int scenery = -1;
    const char* keysPath = nullptr;
    long frames = -1; // -1: as long as the script
    bool state = false;
    bool events = false;
    bool audio = false;
    bool realtime = false;
    std::string audioPath;
    std::vector<int> sliceFrames;
    std::vector<Shot> shots;
    std::vector<std::uint32_t> script; // key mask of each race frame
    int currentFrame = 0;              // the race frame being run, from 1; 0 in the menu
    Shot* pendingShot[16] = {};        // pictures wanted from the frame being presented
    int pendingShots = 0;
    bool failed = false;
} Replay;

// ---------------------------------------------------------------------------------------------
// Helpers

[[noreturn]] static void Usage(const char* why)
{
    std::fprintf(stderr,
                 "replay: %s\n"
                 "usage: replay --scenery N --keys FILE [--frames K] [--state] [--events]\n"
                 "              [--slices F]... [--shot F:PATH.png]... [--audio PATH.wav]\n"
                 "              [--realtime]\n",
                 why);
    std::exit(2);
}

static long ParseNumber(const char* text, const char* what)
{
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno || end == text || *end || value < 0 || value > 100000000)
        Usage((std::string("bad ") + what + ": " + text).c_str());
    return value;
}

static void ParseArguments(int argc, char** argv)
{
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Usage((arg + " needs a value").c_str());
            return argv[++i];
        };
        if (arg == "--scenery") {
            Replay.scenery = static_cast<int>(ParseNumber(value(), "scenery"));
            if (Replay.scenery > 3) Usage("the scenery is 1, 2 or 3 (0: Return alone)");
        } else if (arg == "--keys") {
            Replay.keysPath = value();
        } else if (arg == "--frames") {
            Replay.frames = ParseNumber(value(), "frame count");
        } else if (arg == "--state") {
            Replay.state = true;
        } else if (arg == "--events") {
            Replay.events = true;
        } else if (arg == "--slices") {
            Replay.sliceFrames.push_back(static_cast<int>(ParseNumber(value(), "slice frame")));
        } else if (arg == "--shot") {
            std::string shot = value();
            std::size_t colon = shot.find(':');
            if (colon == std::string::npos || colon + 1 == shot.size())
                Usage("a shot is F:PATH.png");
            Replay.shots.push_back(
                {static_cast<int>(ParseNumber(shot.substr(0, colon).c_str(), "shot frame")),
                 shot.substr(colon + 1)});
        } else if (arg == "--audio") {
            Replay.audio = true;
            Replay.audioPath = value();
        } else if (arg == "--realtime") {
            Replay.realtime = true;
        } else {
            Usage(("unknown argument " + arg).c_str());
        }
    }
    if (Replay.scenery < 0) Usage("--scenery is missing");
    if (!Replay.keysPath) Usage("--keys is missing");
}

static void ReadScript()
{
    std::FILE* f = std::fopen(Replay.keysPath, "r");
    if (!f) {
        std::fprintf(stderr, "replay: cannot read %s\n", Replay.keysPath);
        std::exit(2);
    }
    char line[512];
    int number = 0;
    while (std::fgets(line, sizeof line, f)) {
        number++;
        if (char* hash = std::strchr(line, '#')) *hash = '\0';
        char keys[64] = {};
        long count = 0;
        int fields = std::sscanf(line, "%ld %63s", &count, keys);
        if (fields <= 0) continue; // blank line
        if (fields != 2 || count < 0 || count > 10000000) {
            std::fprintf(stderr, "replay: %s:%d: expected COUNT KEYS\n", Replay.keysPath, number);
            std::exit(2);
        }
        std::uint32_t mask = 0;
        if (std::strcmp(keys, "-") != 0) {
            for (const char* k = keys; *k; k++) {
                switch (*k) {
                case 'U': mask |= 1u << KeyUp; break;
                case 'D': mask |= 1u << KeyDown; break;
                case 'L': mask |= 1u << KeyLeft; break;
                case 'R': mask |= 1u << KeyRight; break;
                default:
                    std::fprintf(stderr, "replay: %s:%d: keys are U, D, L, R or -\n",
                                 Replay.keysPath, number);
                    std::exit(2);
                }
            }
        }
        Replay.script.insert(Replay.script.end(), static_cast<std::size_t>(count), mask);
    }
    std::fclose(f);
}

static bool Wanted(const std::vector<int>& frames, int frame)
{
    for (int f : frames)
        if (f == frame) return true;
    return false;
}

static void QueueShots(int frame)
{
    Replay.pendingShots = 0;
    for (Shot& s : Replay.shots)
        if (s.frame == frame && Replay.pendingShots < 16)
            Replay.pendingShot[Replay.pendingShots++] = &s;
}

// Runs while the finished picture is still in the back buffer.
static void TakePendingShots()
{
    if (Replay.pendingShots == 0) return;
    int w = Engine.displayWidth, h = Engine.displayHeight;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    ReadFramePixels(0, 0, w, h, pixels.data());
    for (int i = 0; i < Replay.pendingShots; i++) {
        Shot& shot = *Replay.pendingShot[i];
        shot.taken = true;
        if (!WritePng(shot.path.c_str(), w, h, pixels.data())) {
            std::fprintf(stderr, "replay: cannot write %s\n", shot.path.c_str());
            Replay.failed = true;
        }
    }
    Replay.pendingShots = 0;
}

static void PrintState(int frame)
{
    if (!Replay.state) return;
    // The pose the car was drawn in: steer truncated, divided by 5 with truncation, plus 6.
    int pose = static_cast<int>(Game.steer) / 5 + 6;
    std::printf("%d %.9g %.9g %.9g %d %d %d %.9g %d\n", frame, static_cast<double>(Game.speed),
                static_cast<double>(Game.lateral), static_cast<double>(Game.steer),
                Game.segmentIndex, Game.segmentPos, Game.distance,
                static_cast<double>(Game.oilTemp), pose);
}

static void PrintSoundCall(const char* call, int number, int value)
{
    if (Replay.currentFrame == 0)
        return; // the race has not started: the engine sound's own start is no event
    if (std::strcmp(call, "start") == 0) {
        if (number == OffRoadSound)
            std::printf("%d offroad %d\n", Replay.currentFrame, number);
        else if (number == SkidSound)
            std::printf("%d skid %d\n", Replay.currentFrame, number);
    } else if (std::strcmp(call, "frequency") == 0 && number == EngineSound) {
        std::printf("%d enginehz %d\n", Replay.currentFrame, value);
    }
}

static void PrintSlice(const RoadSlice& s)
{
    if (!Wanted(Replay.sliceFrames, Replay.currentFrame)) return;
    std::printf("slice %d %d %.9g %d %.9g %.9g %d %d %d\n", Replay.currentFrame, s.sliceIndex,
                static_cast<double>(s.centreX), s.halfWidth, static_cast<double>(s.screenY),
                static_cast<double>(s.scale), s.stripe, s.marking, s.farEnd ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// The run

int main(int argc, char** argv)
{
    ParseArguments(argc, argv);
    ReadScript();
    long raceFrames = Replay.frames >= 0 ? Replay.frames : static_cast<long>(Replay.script.size());
    if (raceFrames < 1) raceFrames = 1; // the race always runs at least the frame that sees Escape

    static char* gameArgv[] = {argv[0], nullptr};
    InitPlatform(1, gameArgv); // the game sees no arguments of its own
    ScriptAnswerYes(false);
    // A run that wants no picture draws nothing at all: what it prints comes from the same race
    // loop, and it runs a hundred times faster than one that feeds the GL driver.
    ScriptSkipDrawing(Replay.shots.empty());
    ScriptSetPresentHook(TakePendingShots);
    ScriptCaptureAudio(Replay.audio);
    if (Replay.events) SetSoundObserver(PrintSoundCall);
    if (!Replay.sliceFrames.empty()) Observers.slice = PrintSlice;
    Observers.frame = PrintState;
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    StartUp();

    // The menu: the scenery's number key, then Return in a frame of its own.
    if (Replay.scenery >= 1) {
        ScriptHoldKeys(1u << (Key1 + Replay.scenery - 1));
        MenuFrame();
    }
    ScriptHoldKeys(1u << KeyReturn);
    QueueShots(0);
    MenuFrame();
    if (!MenuDone()) {
        std::fprintf(stderr, "replay: the menu did not take Return\n");
        return 1;
    }
    SetUpScenery();
    StartRace();

    const auto raceStart = std::chrono::steady_clock::now();
    for (long frame = 1;; frame++) {
        if (Replay.realtime)
            std::this_thread::sleep_until(raceStart + std::chrono::microseconds(frame * 50000 / 3));
        std::uint32_t keys = frame <= static_cast<long>(Replay.script.size())
                                 ? Replay.script[static_cast<std::size_t>(frame - 1)]
                                 : 0;
        if (frame == raceFrames) keys |= 1u << KeyEscape;
        ScriptHoldKeys(keys);
        Replay.currentFrame = static_cast<int>(frame);
        QueueShots(Replay.currentFrame);
        RaceFrame(); // the state is printed by the frame observer, after the frame is shown
        if (RaceDone()) break;
    }

    Replay.currentFrame = 0;
    SetSoundObserver(nullptr);
    Observers.slice = nullptr;
    Observers.frame = nullptr;
    ShutDown();
    std::fflush(stdout);
    for (const Shot& s : Replay.shots) {
        if (!s.taken) {
            std::fprintf(stderr, "replay: race frame %d never came: no %s\n", s.frame,
                         s.path.c_str());
            Replay.failed = true;
        }
    }
    if (Replay.audio && !ScriptWriteCapturedWav(Replay.audioPath.c_str())) {
        std::fprintf(stderr, "replay: cannot write %s\n", Replay.audioPath.c_str());
        return 1;
    }
    return Replay.failed ? 1 : 0;
}
