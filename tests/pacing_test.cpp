// pacing_test.cpp -- presenting at 60 frames a second and the race's step clock, on a clock of
// the test's own: a display whose vertical sync really waits, one that accepts vertical sync and
// never waits, one without it, and frames that take longer to draw than a 60th of a second.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game.h"
#include "platform/common/pacer.h"

namespace {

// The simulated machine: time only moves when a frame is drawn, a swap waits for the next
// vertical blank, or the pacer waits.
struct Machine {
    double now = 0;
    bool offersVsync = true; // the driver accepts a swap interval of 1
    bool vsyncWaits = true;  // and then really waits for the blank
    int interval = 0;
} sim;

double Now() { return sim.now; }
void WaitUntil(double when) { sim.now = std::max(sim.now, when); }
bool SetSwapInterval(int n)
{
    if (n == 1 && !sim.offersVsync) return false;
    sim.interval = n;
    return true;
}
void Swap()
{
    if (sim.interval == 1 && sim.vsyncWaits)
        sim.now = std::floor(sim.now * 60 + 1e-9) / 60 + 1.0 / 60; // the next blank
}
const PacerHooks Hooks = {Now, WaitUntil, SetSwapInterval, Swap};

struct Measured {
    double seconds;         // simulated time the measured frames took
    int frames;             // measured frames
    long steps;             // race steps they ran
    int minSteps, maxSteps; // per frame
    double dropped;         // steps of time given up
};

// Runs 60 frames that take probeSeconds each to draw (while the pacer watches vertical sync) and
// 60 frames to settle, then measures `frames` frames; from the settling on, each takes
// drawSeconds (plus or minus jitter, alternating). Steps follow the step clock as in the race.
Measured RunFrames(double probeSeconds, double drawSeconds, double jitter, int frames)
{
    const int probe = 60, warmUp = probe + 60;
    StepClock clock{};
    Measured run{0, frames, 0, 1 << 30, 0, 0};
    double start = 0, droppedBefore = 0;
    for (int i = 0; i < warmUp + frames; ++i) {
        if (i == warmUp) {
            start = sim.now;
            droppedBefore = clock.dropped;
        }
        const int steps = StepsDue(clock, sim.now);
        if (i >= warmUp) {
            run.steps += steps;
            run.minSteps = std::min(run.minSteps, steps);
            run.maxSteps = std::max(run.maxSteps, steps);
        }
        sim.now += i < probe ? probeSeconds : drawSeconds + (i % 2 ? jitter : -jitter);
        PaceFrame();
    }
    run.seconds = sim.now - start;
    run.dropped = clock.dropped - droppedBefore;
    return run;
}

struct Case {
    const char* what;
    bool sixtyHertz, offersVsync, vsyncWaits;
    double probeSeconds, drawSeconds, jitter;
    Pacing pacing;
    double framesPerSecond, stepsPerSecond;
    int minSteps, maxSteps;
};

const Case Cases[] = {
    {"vsync that waits", true, true, true, 0.002, 0.002, 0, PaceVsync, 60, 60, 1, 1},
    {"vsync that waits, jittery frames", true, true, true, 0.002, 0.008, 0.006, PaceVsync, 60, 60,
     1, 1},
    {"vsync accepted, never waiting", true, true, false, 0.002, 0.002, 0, PaceTimer, 60, 60, 1, 1},
    // Slow frames hide it at first; the faster ones after them give it away.
    {"vsync accepted, never waiting, found out later", true, true, false, 0.030, 0.002, 0,
     PaceTimer, 60, 60, 1, 1},
    {"vsync refused", true, false, false, 0.002, 0.002, 0, PaceTimer, 60, 60, 1, 1},
    {"a display that is not 60 Hz", false, true, true, 0.002, 0.002, 0, PaceTimer, 60, 60, 1, 1},
    {"slow frames: 40 ms", true, false, false, 0.002, 0.040, 0, PaceTimer, 25, 60, 2, 3},
    {"slow frames under vsync: 25 ms", true, true, true, 0.002, 0.025, 0, PaceVsync, 30, 60, 2, 2},
    // Past 8 steps a frame the race runs slow rather than jump further.
    {"very slow frames: 200 ms", true, false, false, 0.002, 0.200, 0, PaceTimer, 5, 40, 8, 8},
};

TEST(Pacing, FramesAndStepsKeepTheirRates)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        sim = {};
        sim.offersVsync = c.offersVsync;
        sim.vsyncWaits = c.vsyncWaits;
        StartPacing(&Hooks, c.sixtyHertz);
        const Measured run = RunFrames(c.probeSeconds, c.drawSeconds, c.jitter, 600);
        EXPECT_EQ(CurrentPacing(), c.pacing);
        EXPECT_NEAR(run.frames / run.seconds, c.framesPerSecond, c.framesPerSecond * 0.02);
        EXPECT_NEAR(double(run.steps) / run.seconds, c.stepsPerSecond, c.stepsPerSecond * 0.02);
        // Every 60th of a second is either run or, past 8 steps a frame, given up.
        EXPECT_NEAR((double(run.steps) + run.dropped) / run.seconds, 60, 1.2);
        EXPECT_EQ(run.minSteps, c.minSteps);
        EXPECT_EQ(run.maxSteps, c.maxSteps);
    }
    StartPacing(nullptr, false);
}

TEST(StepClock, FirstFrameOneStepThenTheTimePassed)
{
    StepClock clock{};
    EXPECT_EQ(StepsDue(clock, 100.0), 1);
    EXPECT_EQ(StepsDue(clock, 100.0 + 3.0 / 60), 3);
    EXPECT_EQ(StepsDue(clock, 100.0 + 3.0 / 60), 0); // no time passed, no step
    // After a stall of seconds the race goes on from where it was, at most 8 steps on.
    EXPECT_EQ(StepsDue(clock, 110.0), MaxStepsPerFrame);
    EXPECT_EQ(StepsDue(clock, 110.0 + 1.0 / 60), 1);
}

TEST(StepClock, FramesOfTheScriptedBackEndRunOneStepEach)
{
    // 1/60 s a presented frame, as the replay harness counts them, for a long race.
    StepClock clock{};
    for (int frame = 0; frame < 100000; ++frame)
        ASSERT_EQ(StepsDue(clock, frame / 60.0), 1) << "frame " << frame;
}

} // namespace
