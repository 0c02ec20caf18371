// steps.cpp -- the race's step clock: how many race steps (keys, driving, traffic, sounds) a
// presented frame runs, so that the race keeps 60 steps a second of the platform's step clock
// however fast frames are drawn
#include "game/game.h"

int StepsDue(StepClock& clock, double now)
{
    if (!clock.running) {
        clock = {now, 0.0, 0.0, true};
        return 1;
    }
    clock.owed += (now - clock.last) * StepsPerSecond;
    clock.last = now;
    // Rounded, so that frames paced at 60 a second run one step each however they jitter; a
    // frame that comes early runs none.
    int steps = int(clock.owed + 0.5);
    if (steps > MaxStepsPerFrame) steps = MaxStepsPerFrame;
    clock.owed -= steps;
    // Time beyond the last step a slow frame may run is lost: the race then runs slow rather than
    // jump.
    if (clock.owed > 0.5) {
        clock.dropped += clock.owed;
        clock.owed = 0;
    }
    return steps;
}
