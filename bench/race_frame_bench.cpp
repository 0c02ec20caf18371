// race_frame_bench.cpp -- one whole race frame (sky, driving, traffic, road with its sprites,
// dashboard, car, present) at 800 x 600 on the offscreen GL context, per scenery, with the car
// moved along the track between frames so that bends, hills and objects all take their turn.
//
// Counts operator new calls made while a frame is drawn (allocs_per_frame); the road and the
// dashboard allocate nothing, so any count comes from elsewhere in the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "engine/engine.h"
#include "game/game.h"

namespace {
long allocations = 0;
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

namespace {

bool started = false;

void StartOnce()
{
    if (started)
        return;
    StartUp();
    started = true;
}

void BM_RaceFrame(benchmark::State& state)
{
    StartOnce();
    AllocateTrack(); // the generator fills a zeroed track
    GenerateScenery(int(state.range(0)));
    std::uint8_t pixel[4];
    long allocs = 0;
    int segment = 1;
    for (auto _ : state) {
        // A new place on the track each frame, spread over the whole race.
        Game.segmentIndex = segment;
        Game.segmentPos = 0;
        segment = segment + 97 <= 4400 ? segment + 97 : segment + 97 - 4399;
        const long before = allocations;
        RaceFrame();
        allocs += allocations - before;
        ReadFramePixels(0, 0, 1, 1, pixel); // waits until the GL has drawn the frame
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaceFrame)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The road alone (900 slices and their sprites) into the same frame, for the share of the
// frame that the road costs the GL.
void BM_RoadIntoFrame(benchmark::State& state)
{
    StartOnce();
    AllocateTrack(); // the generator fills a zeroed track
    GenerateScenery(int(state.range(0)));
    std::uint8_t pixel[4];
    int segment = 1;
    long allocs = 0;
    for (auto _ : state) {
        Game.segmentIndex = segment;
        Game.segmentPos = 0;
        segment = segment + 97 <= 4400 ? segment + 97 : segment + 97 - 4399;
        ClearScreen();
        Begin2D();
        const long before = allocations;
        DrawRoad();
        allocs += allocations - before;
        ReadFramePixels(0, 0, 1, 1, pixel);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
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
    if (started)
        ShutDown();
    return 0;
}
