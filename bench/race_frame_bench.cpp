// race_frame_bench.cpp -- one whole race frame (sky, driving, traffic, road with its sprites,
// dashboard, car, present) at 800 x 600 on the offscreen GL context, per scenery, with the car
// moved along the track between frames so that bends, hills and objects all take their turn.
//
// Counts operator new calls made while a frame is drawn (allocs_per_frame); the road and the
// dashboard allocate nothing, so any count comes from elsewhere in the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "bench/shared/frame_support.h"
#include "engine/engine.h"
#include "game/game.h"

namespace {

bool started = false;

void StartOnce()
{
    if (started) return;
    StartUp();
    started = true;
}

// Times frames of the scenery state.range(0) at a new place on the track each, spread over the
// whole race: prepare (when given) runs uncounted before draw, whose allocations are counted.
void TimeFrames(benchmark::State& state, void (*prepare)(), void (*draw)())
{
    StartOnce();
    AllocateTrack(); // the generator fills a zeroed track
    GenerateScenery(int(state.range(0)));
    std::uint8_t pixel[4];
    long allocs = 0;
    int segment = 1;
    for (auto _ : state) {
        StepAlongTrack(&segment);
        if (prepare) prepare();
        const long before = AllocationCount();
        draw();
        allocs += AllocationCount() - before;
        ReadFramePixels(0, 0, 1, 1, pixel); // waits until the GL has drawn the frame
        benchmark::DoNotOptimize(pixel);
    }
    ReportAllocationsPerFrame(state, allocs);
}

void BM_RaceFrame(benchmark::State& state) { TimeFrames(state, nullptr, RaceFrame); }
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The road alone (900 slices and their sprites) into the same frame, for the share of the
// frame that the road costs the GL.
void BM_RoadIntoFrame(benchmark::State& state)
{
    TimeFrames(
        state,
        [] {
            ClearScreen();
            Begin2D();
        },
        DrawRoad);
}
BENCHMARK(BM_RoadIntoFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The same headless set-up as the tests: offscreen GL, silent sound.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (started) ShutDown();
    return 0;
}
