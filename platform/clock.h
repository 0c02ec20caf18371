// clock.h -- time and sleeping
#pragma once

#include <cstdint>

void SleepMilliseconds(int ms);
// Milliseconds since some fixed moment.
std::uint32_t TickCount();
// Seconds on the clock the race steps follow: wall time in the real game; on the scripted back
// end 1/60 s more for every presented frame, so that a scripted race runs one step a frame.
double StepClockSeconds();
