// pacing.cpp -- the SDL back end's presenting at 60 frames a second: by vertical sync where the
// display runs at about 60 Hz and really waits, otherwise by a frame timer
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/sdl/video.h"

using Clock = std::chrono::steady_clock;

// The game advances one step per presented frame, and its speeds are set for 60 steps a second.
constexpr double FrameSeconds = 1.0 / 60.0;
// Vertical sync is trusted only if this many presents average at least MinVsyncFrame.
constexpr int VsyncProbeFrames = 30;
constexpr double MinVsyncFrame = 0.014;

enum Pacing { PaceUnknown, PaceProbingVsync, PaceVsync, PaceTimer };

static struct {
    Pacing pacing = PaceUnknown;
    int probeFrames = 0;
    Clock::time_point probeStart;
    Clock::time_point nextFrame;
} Pace;

static void UseFrameTimer()
{
    Pace.pacing = PaceTimer;
    Pace.nextFrame = Clock::now();
}

void ChoosePacing()
{
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(GameWindow());
    bool sixty = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
                 mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
    if (sixty && SDL_GL_SetSwapInterval(1) == 0) {
        Pace.pacing = PaceProbingVsync;
        Pace.probeFrames = 0;
        Pace.probeStart = Clock::now();
    } else {
        SDL_GL_SetSwapInterval(0);
        UseFrameTimer();
    }
}

// Waits for the next 1/60 s boundary: sleeps most of the way, then yields until it is reached.
static void WaitForFrameTime()
{
    using namespace std::chrono;
    const auto frame = duration_cast<Clock::duration>(duration<double>(FrameSeconds));
    Pace.nextFrame += frame;
    auto now = Clock::now();
    if (now >= Pace.nextFrame) {
        // Late (a slow frame, or the window was dragged): start counting from now rather than
        // racing to catch up.
        if (now - Pace.nextFrame > frame) Pace.nextFrame = now;
        return;
    }
    auto early = Pace.nextFrame - microseconds(1500);
    if (now < early) std::this_thread::sleep_until(early);
    while (Clock::now() < Pace.nextFrame)
        std::this_thread::yield();
}

void PresentFrame()
{
    SDL_Window* window = GameWindow();
    if (!window) return;
    SDL_GL_SwapWindow(window);
    switch (Pace.pacing) {
    case PaceProbingVsync:
        // Some drivers accept a swap interval and never wait: watch the first frames.
        if (++Pace.probeFrames == VsyncProbeFrames) {
            std::chrono::duration<double> spent = Clock::now() - Pace.probeStart;
            if (spent.count() / VsyncProbeFrames >= MinVsyncFrame) {
                Pace.pacing = PaceVsync;
            } else {
                SDL_GL_SetSwapInterval(0);
                UseFrameTimer();
            }
        }
        break;
    case PaceUnknown:
        // No context came about: the drawing shows nothing, but the game still runs at its pace.
        UseFrameTimer();
        break;
    case PaceTimer: WaitForFrameTime(); break;
    case PaceVsync: break;
    }
}

void YieldProcessor() { std::this_thread::yield(); }
