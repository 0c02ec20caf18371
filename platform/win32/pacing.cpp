// pacing.cpp -- the Windows edition's presenting at 60 frames a second (the decisions are the
// pacer's, common/pacer.cpp) on the performance counter, and the step clock the race follows
#include "platform/win32/system.h"

#include <mmsystem.h>

#include <thread>

#include "platform/clock.h"
#include "platform/common/pacer.h"
#include "platform/win32/video.h"
#include "platform/window.h"

static double Now()
{
    static LARGE_INTEGER frequency{}, start{};
    if (frequency.QuadPart == 0) {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart - start.QuadPart) /
           static_cast<double>(frequency.QuadPart);
}

// Sleeps most of the way (in milliseconds: the timer runs at 1 ms while the game paces), then
// yields until the moment is reached.
static void WaitUntil(double when)
{
    const double early = when - 0.002;
    const double now = Now();
    if (now < early) Sleep(static_cast<DWORD>((early - now) * 1000.0));
    while (Now() < when)
        std::this_thread::yield();
}

using SwapInterval = BOOL(WINAPI*)(int);

static bool SetSwapInterval(int n)
{
    // Looked up each time: the pacing is chosen rarely, and always in the context current then.
    auto set = reinterpret_cast<SwapInterval>(GLFunction("wglSwapIntervalEXT"));
    return set && set(n);
}

static void Swap() { SwapBuffers(GameDeviceContext()); }

static const PacerHooks WinHooks = {Now, WaitUntil, SetSwapInterval, Swap};

void ChoosePacing()
{
    static bool finerTimer = false;
    if (!finerTimer) finerTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    bool sixty = EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode) &&
                 mode.dmDisplayFrequency >= 59 && mode.dmDisplayFrequency <= 61;
    StartPacing(&WinHooks, sixty);
}

void PresentFrame()
{
    if (GameWindow()) PresentPaced(&WinHooks);
}

double StepClockSeconds() { return Now(); }

void YieldProcessor() { std::this_thread::yield(); }
