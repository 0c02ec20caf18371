// road_walk_bench.cpp -- the road walk and its 900 slices without GL: the game's own work in
// DrawRoad, with the engine's sprite and primitive operations replaced by counters.
//
// Defining every operation of engine/sprite.cpp here keeps that object file out of the link,
// so nothing reaches the GL. Counts operator new calls per walk (allocs_per_frame): the walk
// and the slices must allocate nothing.
#include <benchmark/benchmark.h>

#include "bench/shared/frame_support.h"
#include "engine/engine.h"
#include "game/game.h"

namespace {
long primitives = 0;
long sprites = 0;
} // namespace

// The drawing operations, counted and otherwise ignored.
void DrawSprite(TextureHandle, float x, float, float, float, int, float, float, float, float)
{
    benchmark::DoNotOptimize(x);
    ++sprites;
}
void DrawBox(int x, int, int, int, float, float, float, float)
{
    benchmark::DoNotOptimize(x);
    ++primitives;
}
void DrawPoint(int x, int, float, float, float, float, float)
{
    benchmark::DoNotOptimize(x);
    ++primitives;
}
void DrawLine(int x, int, int, int, float, float, float, float, float)
{
    benchmark::DoNotOptimize(x);
    ++primitives;
}
void PushMatrix() {}
void Translate(float, float, float) {}
void Rotate(float) {}
void PopMatrix() {}
DrawingState ReadDrawingState() { return {}; }

namespace {

void BM_RoadWalk(benchmark::State& state)
{
    AllocateTrack();
    GenerateScenery(int(state.range(0)));
    int segment = 1;
    long allocs = 0;
    primitives = sprites = 0;
    for (auto _ : state) {
        StepAlongTrack(&segment);
        const long before = AllocationCount();
        DrawRoad();
        allocs += AllocationCount() - before;
    }
    ReportAllocationsPerFrame(state, allocs);
    state.counters["primitives_per_frame"] =
        benchmark::Counter(double(primitives), benchmark::Counter::kAvgIterations);
    state.counters["sprites_per_frame"] =
        benchmark::Counter(double(sprites), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RoadWalk)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
