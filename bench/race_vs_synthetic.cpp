// race_vs_synthetic.cpp -- what a race frame costs against a frame drawing the same amount of
// the same primitives in straight GL, at the GL driver's default thread count and with the
// software renderer held to 2 threads, printed as milliseconds per frame and their ratio.
//
// The floor for each scenery is its own race frames played back: every box, line, point and
// sprite that the frames hand the engine is recorded (drawing_record.h) and drawn again in
// straight GL, each kind in one begin/end run (lines by width, points by size, sprites by
// texture), with the same coordinates, colours and textures. Before timing, the recorded frames
// are drawn in their own order and compared pixel by pixel with the race frames drawn one
// primitive at a time, so the record holds what the frames draw; the figure printed after it is
// how many pixels the engine's batched drawing of the same frames changes. For comparison the
// fixed synthetic frame of earlier measurements is timed too: 900 road bands of 800 x 2 pixels,
// 2700 horizontal lines, 600 points and 25 alpha-tested sprites of 100 x 100.
//
// Each figure is the median of 5 trials of 10 frames, the trials taking turns in one run. The
// 2-thread figures come from this program run again with LP_NUM_THREADS=2, since the renderer
// reads its thread count once per process.
//
//   race_vs_synthetic [--frames N] [--trials N] [--tiny] [--textures]
//
// --tiny draws into a 16 x 16 surface, where filling pixels costs next to nothing: what is left
// is the work per primitive and per draw. --textures lists the recorded sprites by texture.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "bench/shared/drawing_record.h"
#include "bench/shared/frame_support.h"
#include "engine/engine.h"
#include "game/game.h"
#include "platform/scripted/script.h"

extern char** environ;

namespace {

int framesPerTrial = 10;
int trials = 5;
bool tiny = false;
bool listTextures = false;

void WaitForPicture()
{
    std::uint8_t pixel[4];
    ReadFramePixels(0, 0, 1, 1, pixel); // returns when the GL has drawn everything before it
}

// The fixed synthetic frame: straight GL, one begin/end pair for each kind of primitive, so
// that it stays the same whatever the engine does; sprites go through the engine.
void SyntheticFrame()
{
    ClearScreen();
    Begin2D();
    DrawSprite(Textures.sky, 0, 0, 800, 600, 0, 1, 1, 1, 1);
    ReadDrawingState(); // the line width at the default, where the engine keeps track of it
    glBegin(GL_QUADS);
    for (int i = 0; i < 900; ++i) {
        const int y = (i * 2) % 600;
        glColor4f(0.1f, float(i % 100) / 100.0f, 0.0f, 1.0f);
        glVertex2i(0, y);
        glVertex2i(800, y);
        glVertex2i(800, y + 2);
        glVertex2i(0, y + 2);
    }
    glEnd();
    // A third of the lines 2 pixels wide (road surfaces), the rest 1 pixel wide (markings).
    for (int width = 2; width >= 1; --width) {
        glLineWidth(float(width));
        glBegin(GL_LINES);
        glColor4f(0.6f, 0.6f, 0.6f, 1.0f);
        for (int i = 0; i < 2700; ++i) {
            if ((i % 3 == 0) != (width == 2)) continue;
            const float y = float(2 + (i * 2) % 598) - (width == 1 ? 0.5f : 0.0f);
            const int x = (i * 37) % 600;
            glVertex2f(float(x), y);
            glVertex2f(float(x + 10 + i % 190), y);
        }
        glEnd();
    }
    glPointSize(2);
    glBegin(GL_POINTS);
    glColor4f(0.9f, 0.3f, 0.3f, 1.0f);
    for (int i = 0; i < 600; ++i)
        glVertex2i((i * 53) % 800, 1 + i);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glLineWidth(Engine.defaultLineWidth);
    glPointSize(Engine.defaultPointSize);
    for (int i = 0; i < 24; ++i)
        DrawSprite(Textures.trees[1 + i % 2][1], float((i * 131) % 700), float((i * 23) % 500), 100,
                   100, 0, 1, 1, 1, 1);
    FlipBuffers();
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::vector<std::uint8_t> shown; // the last presented picture, when KeepShownPicture is hooked

// One trial: framesPerTrial frames, each waited for; milliseconds per frame. With `record`, each
// frame's drawing calls are recorded into it.
double TimeRaceFrames(int scenery, std::vector<DrawingRecord>* record = nullptr)
{
    AllocateTrack();
    GenerateScenery(scenery);
    int segment = 1;
    double total = 0;
    if (record) record->assign(framesPerTrial, {});
    for (int i = 0; i < framesPerTrial; ++i) {
        StepAlongTrack(&segment);
        if (record) StartRecording(&(*record)[i]);
        const auto start = std::chrono::steady_clock::now();
        RaceFrame();
        WaitForPicture();
        total += Milliseconds(std::chrono::steady_clock::now() - start);
        StopRecording();
    }
    return total / framesPerTrial;
}

double TimeSyntheticFrames()
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < framesPerTrial; ++i) {
        SyntheticFrame();
        WaitForPicture();
    }
    return Milliseconds(std::chrono::steady_clock::now() - start) / framesPerTrial;
}

void RecordedFrame(const DrawingRecord& record, bool inOrder)
{
    ClearScreen();
    Begin2D();
    if (inOrder)
        DrawRecordInOrder(record);
    else
        DrawRecordByKind(record);
    FlipBuffers();
}

double TimeMatchedFrames(const std::vector<DrawingRecord>& frames)
{
    const auto start = std::chrono::steady_clock::now();
    for (const DrawingRecord& record : frames) {
        RecordedFrame(record, false);
        WaitForPicture();
    }
    return Milliseconds(std::chrono::steady_clock::now() - start) / double(frames.size());
}

// Keeps the finished picture in `shown`, just before it is presented.
void KeepShownPicture()
{
    shown.resize(std::size_t(Engine.displayWidth) * Engine.displayHeight * 4);
    ReadFramePixels(0, 0, Engine.displayWidth, Engine.displayHeight, shown.data());
}

long DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    long n = 0;
    for (std::size_t p = 0; p + 3 <= a.size(); p += 4)
        n += std::memcmp(&a[p], &b[p], 3) != 0;
    return n;
}

struct Check {
    long recordDiffers = 0; // records drawn in order against the frames drawn one by one
    long batchDiffers = 0;  // the engine's frames against their records drawn in order
};

// Draws each scenery's race frames one primitive at a time and as the engine draws them, each
// followed by its record drawn in order: counts the pixels where the record of a frame drawn one
// by one differs from it (the record misses something), and where a frame as the engine draws it
// differs from its record (the engine's batching changes the picture, or drawing the record
// left the engine's drawing state wrong for the next frame).
Check CheckRecords()
{
    ScriptSetPresentHook(KeepShownPicture);
    Check check;
    for (int s = CountryRoad; s <= Mountain; ++s)
        for (const bool oneByOne : {true, false}) {
            AllocateTrack();
            GenerateScenery(s);
            int segment = 1;
            for (int i = 0; i < framesPerTrial; ++i) {
                StepAlongTrack(&segment);
                DrawingRecord record;
                DrawOneByOne(oneByOne);
                StartRecording(&record);
                RaceFrame();
                StopRecording();
                DrawOneByOne(false);
                const std::vector<std::uint8_t> picture = shown;
                RecordedFrame(record, true);
                (oneByOne ? check.recordDiffers : check.batchDiffers) +=
                    DifferingPixels(picture, shown);
            }
        }
    ScriptSetPresentHook(nullptr);
    return check;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Measure(const char* label, bool describe)
{
    ScriptUseTinySurface(tiny);
    StartUp();
    std::vector<DrawingRecord> records[4];
    if (describe && !tiny) {
        const Check check = CheckRecords();
        std::printf("%d race frames of each scenery, recorded and drawn again in order: %ld "
                    "pixels differ from the frames drawn one primitive at a time, %ld from the "
                    "frames as the engine draws them\n",
                    framesPerTrial, check.recordDiffers, check.batchDiffers);
        if (check.recordDiffers != 0) return 1;
    }
    // The recording trial warms the driver's caches and the textures up.
    for (int s = CountryRoad; s <= Mountain; ++s)
        TimeRaceFrames(s, &records[s]);
    TimeSyntheticFrames();
    if (describe) {
        for (int s = CountryRoad; s <= Mountain; ++s)
            PrintRecordSummary(("race " + std::to_string(s)).c_str(), records[s], listTextures);
    }
    std::vector<double> race[4], matched[4], synthetic;
    for (int t = 0; t < trials; ++t) {
        for (int s = CountryRoad; s <= Mountain; ++s) {
            race[s].push_back(TimeRaceFrames(s));
            matched[s].push_back(TimeMatchedFrames(records[s]));
        }
        synthetic.push_back(TimeSyntheticFrames());
    }
    std::printf("%-15s", label);
    for (int s = CountryRoad; s <= Mountain; ++s) {
        const double r = Median(race[s]), m = Median(matched[s]);
        std::printf("  race %d %6.2f ms, same primitives %6.2f ms (%.2fx)", s, r, m, r / m);
    }
    const double floor = Median(synthetic);
    std::printf("\n%-15s  fixed synthetic frame (25 sprites of 100 x 100) %6.2f ms:", "", floor);
    for (int s = CountryRoad; s <= Mountain; ++s)
        std::printf("  race %d %.2fx", s, Median(race[s]) / floor);
    std::printf("\n");
    std::fflush(stdout);
    ShutDown();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            framesPerTrial = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--trials") == 0 && i + 1 < argc)
            trials = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--tiny") == 0)
            tiny = true;
        else if (std::strcmp(argv[i], "--textures") == 0)
            listTextures = true;
        else if (std::strcmp(argv[i], "--two-threads") == 0)
            child = true;
    }
    if (child) return Measure("2 threads", false);

    const char* threads = std::getenv("LP_NUM_THREADS");
    const int failed = Measure(
        threads ? (std::string("LP_NUM_THREADS=") + threads).c_str() : "default threads", true);
    if (failed) return failed;

    // The same program again with the renderer held to 2 threads.
    setenv("LP_NUM_THREADS", "2", 1);
    std::vector<std::string> args(argv, argv + argc);
    args.push_back("--two-threads");
    std::vector<char*> childArgv;
    for (std::string& a : args)
        childArgv.push_back(a.data());
    childArgv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, childArgv.data(), environ) != 0) {
        std::perror("race_vs_synthetic: run with 2 threads");
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
