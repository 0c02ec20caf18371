// frame_support.h -- what the frame benchmarks share: an operator new that counts its calls,
// and a walk that puts the car somewhere new on the track for each frame.
#pragma once

#include <benchmark/benchmark.h>

// How many times operator new has been called in this program so far.
long AllocationCount();

// Puts the car at the start of *segment and moves *segment on by 97 segments, wrapping over the
// 4400 segments of a race, so that successive frames see bends, hills and objects in turn.
void StepAlongTrack(int* segment);

// Reports allocs (summed over every iteration) as the counter allocs_per_frame.
void ReportAllocationsPerFrame(benchmark::State& state, long allocs);
