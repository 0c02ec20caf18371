// pacer.cpp -- presenting at 60 frames a second by vertical sync or a frame timer, on the clock
// and the swap its hooks give
#include "platform/common/pacer.h"

static struct {
    const PacerHooks* hooks = nullptr;
    Pacing pacing = PaceUnknown;
    int probeFrames = 0;
    double probeStart = 0;
    double nextFrame = 0;
} Pace;

static void UseFrameTimer()
{
    Pace.hooks->setSwapInterval(0);
    Pace.pacing = PaceTimer;
    Pace.nextFrame = Pace.hooks->now();
}

void StartPacing(const PacerHooks* hooks, bool sixtyHertz)
{
    Pace.hooks = hooks;
    if (!hooks) {
        Pace.pacing = PaceUnknown;
        return;
    }
    if (sixtyHertz && hooks->setSwapInterval(1)) {
        Pace.pacing = PaceProbingVsync;
        Pace.probeFrames = 0;
        Pace.probeStart = hooks->now();
    } else {
        UseFrameTimer();
    }
}

// Waits for the next 1/60 s boundary. A late frame (a slow one, or the window was dragged)
// starts counting from now rather than racing to catch up.
static void WaitForFrameTime()
{
    Pace.nextFrame += FrameSeconds;
    const double now = Pace.hooks->now();
    if (now >= Pace.nextFrame) {
        if (now - Pace.nextFrame > FrameSeconds) Pace.nextFrame = now;
        return;
    }
    Pace.hooks->waitUntil(Pace.nextFrame);
}

void PaceFrame()
{
    if (!Pace.hooks) return;
    Pace.hooks->swap();
    switch (Pace.pacing) {
    case PaceProbingVsync:
    case PaceVsync:
        // Frames that take long to draw say nothing of vertical sync, so it is watched for as
        // long as it is used: frames coming faster than it allows show that it does not wait.
        if (++Pace.probeFrames == VsyncProbeFrames) {
            const double now = Pace.hooks->now();
            if ((now - Pace.probeStart) / VsyncProbeFrames >= MinVsyncFrame) {
                Pace.pacing = PaceVsync;
                Pace.probeFrames = 0;
                Pace.probeStart = now;
            } else {
                UseFrameTimer();
            }
        }
        break;
    case PaceUnknown: UseFrameTimer(); break;
    case PaceTimer: WaitForFrameTime(); break;
    }
}

Pacing CurrentPacing() { return Pace.pacing; }

void PresentPaced(const PacerHooks* hooks)
{
    if (CurrentPacing() == PaceUnknown) StartPacing(hooks, false);
    PaceFrame();
}
