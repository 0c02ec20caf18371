// replay.cpp -- the headless replay harness: runs the real start-up, menu and race loop on the
// scripted back end with keys read from a file, and writes what it saw: the race state after
// every frame, the sound calls, the road slices of chosen frames, pictures and the music.
//
//   replay --scenery N --keys FILE [--frames K] [--state] [--events] [--slices F]...
//          [--shot F:PATH.png]... [--audio PATH.wav] [--realtime]
//
// FILE holds lines "COUNT KEYS": KEYS are letters of U, D, L, R held for COUNT race frames, or
// "-" for none ('#' starts a comment). Without --frames the race ends with the script's last
// frame; with it after K frames, holding no keys past the script's end. The script is read as
// the race runs (a file is checked whole before it starts), so its length costs no memory; it
// holds 100000000 frames at most. The music (--audio) goes to its file frame by frame.
// --realtime presents the race frames at 60 a second, as the game does, so that the sound
// effects (heard through OpenAL, e.g. its wave back end) play against the frames as a player
// hears them.
#include <sys/stat.h>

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
#include "platform/keyboard.h"
#include "platform/little_endian.h"
#include "platform/program.h"
#include "platform/scripted/script.h"
#include "platform/testhooks.h"
#include "tools/shared/number.h"
#include "tools/shared/output.h"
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
    Output audioOut;
    std::uint64_t audioFrames = 0;   // written to audioOut
    int currentFrame = 0;            // the race frame being run, from 1; 0 in the menu
    std::vector<Shot*> pendingShots; // pictures wanted from the frame being presented
    int stdoutError = 0;             // errno of the first failed write to standard output
    bool failed = false;
} Replay;

constexpr long MaxFrames = 100000000;

// A run of the key script: mask held for count frames.
struct KeyRun {
    long count = 0;
    std::uint32_t mask = 0;
};

static struct {
    std::FILE* file = nullptr;
    int line = 0;   // lines read
    long total = 0; // frames of the runs read
    KeyRun current; // the run being played; count is what is left of it
    KeyRun next;    // the run after it (count 0: none)
    bool racing = false;
    std::string fault; // what was wrong with the script, once something was
} Script;

// ---------------------------------------------------------------------------------------------
// Helpers

[[noreturn]] static void Usage(const char* why)
{
    std::fprintf(stderr,
                 "replay: %s (usage: replay --scenery N --keys FILE [--frames K] [--state] "
                 "[--events] [--slices F]... [--shot F:PATH.png]... [--audio PATH.wav] "
                 "[--realtime])\n",
                 why);
    std::exit(2);
}

static long ParseNumber(const char* text, const char* what)
{
    return WholeArgument("replay", what, text, 0, MaxFrames);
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
            Replay.frames = WholeArgument("replay", "frame count", value(), 1, MaxFrames);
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
    std::vector<const char*> outputs;
    if (Replay.audio) outputs.push_back(Replay.audioPath.c_str());
    for (const Shot& shot : Replay.shots)
        outputs.push_back(shot.path.c_str());
    RefuseClashes("replay", {Replay.keysPath}, outputs);
}

// A fault in the key script, with its line. Before the race it ends the run at once with code
// 2; during the race (a script read from a pipe) the race ends first, then the run. False.
static bool ScriptFault(const char* what)
{
    if (!Script.fault.empty()) return false;
    Script.fault = std::string(Replay.keysPath) + ":" + std::to_string(Script.line) + ": " + what;
    if (Script.racing) return false;
    std::fprintf(stderr, "replay: %s\n", Script.fault.c_str());
    std::exit(2);
}

// Reads one line of the script without its end; false at the end of the script. A NUL byte
// or a line of more than 511 characters is a fault.
static bool ReadLine(char (&line)[512])
{
    std::size_t length = 0;
    int c = std::getc(Script.file);
    if (c == EOF) return false;
    Script.line++;
    for (; c != EOF && c != '\n'; c = std::getc(Script.file)) {
        if (c == '\0') return ScriptFault("a NUL byte");
        if (length + 1 == sizeof line) return ScriptFault("line too long");
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    return true;
}

// Reads lines up to the next run of at least one frame; false at the end of the script.
static bool ReadRun(KeyRun& run)
{
    char line[512];
    while (ReadLine(line)) {
        if (char* hash = std::strchr(line, '#')) *hash = '\0';
        const char* spaces = " \t\r\n";
        char* count = std::strtok(line, spaces);
        if (!count) continue; // blank line
        char* keys = std::strtok(nullptr, spaces);
        if (!keys || std::strtok(nullptr, spaces)) return ScriptFault("expected COUNT KEYS");
        double frames = 0;
        if (!ReadNumber(count, 0, double(MaxFrames), true, &frames))
            return ScriptFault("COUNT is a whole number from 0 to 100000000");
        std::uint32_t mask = 0;
        if (std::strcmp(keys, "-") != 0) {
            for (const char* k = keys; *k; k++) {
                switch (*k) {
                case 'U': mask |= 1u << KeyUp; break;
                case 'D': mask |= 1u << KeyDown; break;
                case 'L': mask |= 1u << KeyLeft; break;
                case 'R': mask |= 1u << KeyRight; break;
                default: return ScriptFault("keys are U, D, L, R or -");
                }
            }
        }
        Script.total += static_cast<long>(frames);
        if (Script.total > MaxFrames)
            return ScriptFault("the script is longer than 100000000 frames");
        if (frames == 0) continue;
        run = {static_cast<long>(frames), mask};
        return true;
    }
    if (std::ferror(Script.file))
        ScriptFault((std::string("cannot read: ") + std::strerror(errno ? errno : EIO)).c_str());
    return false;
}

// Opens the script and reads its first run. A file is read through once first, so that any
// fault in it is reported before the race starts; a pipe is checked as it is read.
static void OpenScript()
{
    Script.file = std::fopen(Replay.keysPath, "r");
    struct stat st;
    if (!Script.file || fstat(fileno(Script.file), &st) != 0) {
        std::fprintf(stderr, "replay: cannot read %s: %s\n", Replay.keysPath, std::strerror(errno));
        std::exit(2);
    }
    if (S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "replay: %s is a folder, not a key script\n", Replay.keysPath);
        std::exit(2);
    }
    if (S_ISREG(st.st_mode)) {
        KeyRun run;
        while (ReadRun(run)) {
        }
        std::rewind(Script.file);
        Script.line = 0;
        Script.total = 0;
    }
    if (!ReadRun(Script.next)) Script.next = {};
}

// The keys of the next race frame, and whether it is the script's last frame (or past it).
static std::uint32_t NextKeys(bool* last)
{
    if (Script.current.count == 0) {
        Script.current = Script.next;
        if (Script.next.count > 0 && !ReadRun(Script.next)) Script.next = {};
    }
    if (Script.current.count == 0) {
        *last = true;
        return 0;
    }
    Script.current.count--;
    *last = Script.current.count == 0 && Script.next.count == 0;
    return Script.current.mask;
}

static bool Wanted(const std::vector<int>& frames, int frame)
{
    for (int f : frames)
        if (f == frame) return true;
    return false;
}

static void QueueShots(int frame)
{
    Replay.pendingShots.clear();
    for (Shot& s : Replay.shots)
        if (s.frame == frame) Replay.pendingShots.push_back(&s);
}

// Runs while the finished picture is still in the back buffer.
static void TakePendingShots()
{
    if (Replay.pendingShots.empty()) return;
    int w = Engine.displayWidth, h = Engine.displayHeight;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
    ReadFramePixels(0, 0, w, h, pixels.data());
    for (Shot* pending : Replay.pendingShots) {
        Shot& shot = *pending;
        shot.taken = true;
        int error = 0;
        if (!WritePng(shot.path.c_str(), w, h, pixels.data(), &error)) {
            std::fprintf(stderr, "replay: cannot write %s: %s\n", shot.path.c_str(),
                         std::strerror(error));
            Replay.failed = true;
        }
    }
    Replay.pendingShots.clear();
}

// Moves the sound captured so far to the --audio file (16-bit little-endian stereo).
static void DrainAudio()
{
    if (!Replay.audio) return;
    const std::vector<std::int16_t>& samples = ScriptCapturedAudio();
    static std::vector<std::uint8_t> bytes; // kept from frame to frame
    bytes.resize(2 * samples.size());
    std::uint8_t* p = bytes.data();
    for (std::int16_t sample : samples)
        p = PutLE(p, static_cast<std::uint16_t>(sample), 2);
    WriteOutput(Replay.audioOut, bytes.data(), bytes.size());
    Replay.audioFrames += samples.size() / 2;
    ScriptClearCapturedAudio();
}

static void BeforePresent()
{
    TakePendingShots();
    DrainAudio();
}

// Keeps the reason of the first failed write to standard output, while errno still holds it.
static void NoteStdoutError()
{
    if (Replay.stdoutError == 0 && std::ferror(stdout)) Replay.stdoutError = errno ? errno : EIO;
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
    NoteStdoutError();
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
    NoteStdoutError();
}

static void PrintSlice(const RoadSlice& s)
{
    if (!Wanted(Replay.sliceFrames, Replay.currentFrame)) return;
    std::printf("slice %d %d %.9g %d %.9g %.9g %d %d %d\n", Replay.currentFrame, s.sliceIndex,
                static_cast<double>(s.centreX), s.halfWidth, static_cast<double>(s.screenY),
                static_cast<double>(s.scale), s.stripe, s.marking, s.farEnd ? 1 : 0);
    NoteStdoutError();
}

// ---------------------------------------------------------------------------------------------
// The run

int main(int argc, char** argv)
{
    unsigned closed = StartTool("replay");
    ParseArguments(argc, argv);
    bool printing = Replay.state || Replay.events || !Replay.sliceFrames.empty();
    if (printing && (closed & 2)) {
        std::fprintf(stderr, "replay: the standard output is closed: nowhere to print to\n");
        return 2;
    }
    OpenScript();
    if (Replay.audio && (!OpenOutput(Replay.audioOut, Replay.audioPath.c_str()) ||
                         !WriteOutputWavHeader(Replay.audioOut, 0))) {
        ReportOutputError("replay", Replay.audioOut);
        AbandonOutput(Replay.audioOut);
        return 1;
    }

    static char* gameArgv[] = {argv[0], nullptr};
    InitPlatform(1, gameArgv); // the game sees no arguments of its own
    ScriptAnswerYes(false);
    // A run that wants no picture draws nothing at all: what it prints comes from the same race
    // loop, and it runs a hundred times faster than one that feeds the GL driver.
    ScriptSkipDrawing(Replay.shots.empty());
    ScriptQuietVideoFailures(!Replay.shots.empty()); // said below, as no GL for the pictures
    ScriptSetPresentHook(BeforePresent);
    ScriptCaptureAudio(Replay.audio);
    if (Replay.events) SetSoundObserver(PrintSoundCall);
    if (!Replay.sliceFrames.empty()) Observers.slice = PrintSlice;
    Observers.frame = PrintState;
    static char out[1 << 16];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    StartUp();
    StartTool("replay"); // the sound libraries have set signal handlers of their own
    if (!Replay.shots.empty() && !CanDrawPicture("replay")) {
        ShutDown();
        AbandonOutput(Replay.audioOut);
        return 1;
    }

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
        AbandonOutput(Replay.audioOut);
        return 1;
    }
    SetUpScenery();
    StartRace();

    const auto raceStart = std::chrono::steady_clock::now();
    Script.racing = true;
    for (long frame = 1;; frame++) {
        if (Replay.realtime)
            std::this_thread::sleep_until(raceStart + std::chrono::microseconds(frame * 50000 / 3));
        bool last = false;
        std::uint32_t keys = NextKeys(&last);
        if (!Script.fault.empty()) break;
        if (Replay.frames >= 0 ? frame >= Replay.frames : last) keys |= 1u << KeyEscape;
        ScriptHoldKeys(keys);
        Replay.currentFrame = static_cast<int>(frame);
        QueueShots(Replay.currentFrame);
        RaceFrame(); // the state is printed by the frame observer, after the frame is shown
        if (RaceDone()) break;
        // An output that cannot be written ends the run early.
        if (std::ferror(stdout) || Replay.audioOut.error) break;
    }

    Replay.currentFrame = 0;
    SetSoundObserver(nullptr);
    Observers.slice = nullptr;
    Observers.frame = nullptr;
    ShutDown();
    if (!FinishStdout("replay", Replay.stdoutError)) Replay.failed = true;
    if (!Script.fault.empty()) {
        std::fprintf(stderr, "replay: %s\n", Script.fault.c_str());
        AbandonOutput(Replay.audioOut);
        return 2;
    }
    for (const Shot& s : Replay.shots) {
        if (!s.taken) {
            std::fprintf(stderr, "replay: race frame %d never came: no %s\n", s.frame,
                         s.path.c_str());
            Replay.failed = true;
        }
    }
    if (Replay.audio) {
        DrainAudio();
        WriteOutputWavHeader(Replay.audioOut, Replay.audioFrames);
        if (Replay.failed && !Replay.audioOut.error) {
            AbandonOutput(Replay.audioOut); // complete, but the run as a whole failed
        } else if (!FinishOutput(Replay.audioOut)) {
            ReportOutputError("replay", Replay.audioOut);
            Replay.failed = true;
        }
    }
    return Replay.failed ? 1 : 0;
}
