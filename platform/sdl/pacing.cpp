// pacing.cpp -- the SDL back end's presenting at 60 frames a second (the decisions are the
// pacer's, common/pacer.cpp) on the steady clock, and the step clock the race follows
#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/common/pacer.h"
#include "platform/sdl/video.h"
#include "platform/window.h"

using Clock = std::chrono::steady_clock;

static double Now()
{
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sleeps most of the way, then yields until the moment is reached.
static void WaitUntil(double when)
{
    const double early = when - 0.0015;
    if (Now() < early) std::this_thread::sleep_for(std::chrono::duration<double>(early - Now()));
    while (Now() < when)
        std::this_thread::yield();
}

static bool SetSwapInterval(int n) { return SDL_GL_SetSwapInterval(n) == 0; }

static void Swap() { SDL_GL_SwapWindow(GameWindow()); }

static const PacerHooks SdlHooks = {Now, WaitUntil, SetSwapInterval, Swap};

void ChoosePacing()
{
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(GameWindow());
    bool sixty = SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 &&
                 mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
    StartPacing(&SdlHooks, sixty);
}

void PresentFrame()
{
    if (GameWindow()) PresentPaced(&SdlHooks);
}

double StepClockSeconds() { return Now(); }

void YieldProcessor() { std::this_thread::yield(); }
