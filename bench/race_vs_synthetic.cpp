// race_vs_synthetic.cpp -- what a race frame costs against a synthetic frame drawing the same
// amount of the same primitives, at the GL driver's default thread count and with the software
// renderer held to 2 threads, printed as milliseconds per frame and their ratio.
//
// The synthetic frame is the drawing floor: 900 road bands of 800 x 2 pixels, 2700 horizontal
// lines, 600 points and 25 alpha-tested sprites spread evenly down the picture, each kind drawn in
// one run. A race frame draws as much, interleaved as the road walk needs it, through the engine. Each figure is the
// median of 5 trials of 10 frames, race and synthetic trials taking turns in one run. The 2-thread
// figures come from this program run again with LP_NUM_THREADS=2, since the renderer reads its
// thread count once per process.
//
//   race_vs_synthetic [--frames N] [--trials N] [--tiny]
//
// --tiny draws into a 16 x 16 surface, where filling pixels costs next to nothing: what is left
// is the work per primitive and per draw.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "bench/shared/frame_support.h"
#include "engine/engine.h"
#include "game/game.h"
#include "platform/scripted/script.h"

extern char** environ;

namespace {

int framesPerTrial = 10;
int trials = 5;
bool tiny = false;

void WaitForPicture()
{
    std::uint8_t pixel[4];
    ReadFramePixels(0, 0, 1, 1, pixel); // returns when the GL has drawn everything before it
}

// Straight GL, one begin/end pair for each kind of primitive, so that the floor stays the same
// whatever the engine does: sprites go through the engine, as they do in a race frame.
void SyntheticFrame()
{
    ClearScreen();
    Begin2D();
    DrawSprite(Textures.sky, 0, 0, 800, 600, 0, 1, 1, 1, 1);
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
    for (int i = 0; i < 24; ++i)
        DrawSprite(Textures.trees[1 + i % 2][1], float((i * 131) % 700), float((i * 23) % 500), 100,
                   100, 0, 1, 1, 1, 1);
    FlipBuffers();
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One trial: framesPerTrial frames, each waited for; milliseconds per frame.
double TimeRaceFrames(int scenery)
{
    AllocateTrack();
    GenerateScenery(scenery);
    int segment = 1;
    double total = 0;
    for (int i = 0; i < framesPerTrial; ++i) {
        StepAlongTrack(&segment);
        const auto start = std::chrono::steady_clock::now();
        RaceFrame();
        WaitForPicture();
        total += Milliseconds(std::chrono::steady_clock::now() - start);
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

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Measure(const char* label)
{
    ScriptUseTinySurface(tiny);
    StartUp();
    TimeSyntheticFrames(); // warms the driver's caches and the textures up
    std::vector<double> race[4], synthetic;
    for (int t = 0; t < trials; ++t) {
        for (int s = CountryRoad; s <= Mountain; ++s)
            race[s].push_back(TimeRaceFrames(s));
        synthetic.push_back(TimeSyntheticFrames());
    }
    const double floor = Median(synthetic);
    std::printf("%-15s synthetic %7.2f ms", label, floor);
    for (int s = CountryRoad; s <= Mountain; ++s) {
        const double r = Median(race[s]);
        std::printf("  race %d %7.2f ms (%.2fx)", s, r, r / floor);
    }
    std::printf("\n");
    std::fflush(stdout);
    ShutDown();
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
        else if (std::strcmp(argv[i], "--two-threads") == 0)
            child = true;
    }
    if (child) {
        Measure("2 threads");
        return 0;
    }

    const char* threads = std::getenv("LP_NUM_THREADS");
    Measure(threads ? (std::string("LP_NUM_THREADS=") + threads).c_str() : "default threads");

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
