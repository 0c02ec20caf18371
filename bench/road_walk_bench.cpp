// road_walk_bench.cpp -- the road walk and its 900 slices without GL: the game's own work in
// DrawRoad, with the engine's sprite and primitive operations called as in the game.
//
// No window is opened, so no GL context exists and every GL call of the engine reaches no
// driver (as in the scripted runs without drawing): what is timed is the walk, the slices
// and the engine's own work around its GL calls. Counts operator new calls per walk
// (allocs_per_frame): the walk and the slices must allocate nothing.
#include <benchmark/benchmark.h>

#include "bench/shared/frame_support.h"
#include "game/game.h"

namespace {

void BM_RoadWalk(benchmark::State& state)
{
    AllocateTrack();
    GenerateScenery(int(state.range(0)));
    int segment = 1;
    long allocs = 0;
    for (auto _ : state) {
        StepAlongTrack(&segment);
        const long before = AllocationCount();
        DrawRoad();
        allocs += AllocationCount() - before;
    }
    ReportAllocationsPerFrame(state, allocs);
}
BENCHMARK(BM_RoadWalk)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
