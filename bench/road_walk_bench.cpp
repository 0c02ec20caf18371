// road_walk_bench.cpp -- the road walk and its 900 slices without GL: the game's own work in
// DrawRoad, with the engine's sprite and primitive operations replaced by counters.
//
// Defining every operation of engine/sprite.cpp here keeps that object file out of the link,
// so nothing reaches the GL. Counts operator new calls per walk (allocs_per_frame): the walk
// and the slices must allocate nothing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "game/game.h"

namespace {
long allocations = 0;
long primitives = 0;
long sprites = 0;
} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// GCC flags free() on memory from operator new once both are inlined; here new is malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
        Game.segmentIndex = segment;
        Game.segmentPos = 0;
        segment = segment + 97 <= 4400 ? segment + 97 : segment + 97 - 4399;
        const long before = allocations;
        DrawRoad();
        allocs += allocations - before;
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
    state.counters["primitives_per_frame"] =
        benchmark::Counter(double(primitives), benchmark::Counter::kAvgIterations);
    state.counters["sprites_per_frame"] =
        benchmark::Counter(double(sprites), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RoadWalk)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
