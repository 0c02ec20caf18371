// frame_support.cpp -- the counting operator new and the track walk of the frame benchmarks.
//
// Linked as a static library: only a benchmark that asks for AllocationCount pulls this object
// in, and with it the replaced operator new; the others keep the standard one.
#include "bench/shared/frame_support.h"

#include <cstdlib>
#include <new>

#include "game/game.h"

namespace {
long allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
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

long AllocationCount() { return allocations; }

void StepAlongTrack(int* segment)
{
    Game.segmentIndex = *segment;
    Game.segmentPos = 0;
    *segment = *segment + 97 <= 4400 ? *segment + 97 : *segment + 97 - 4399;
}

void ReportAllocationsPerFrame(benchmark::State& state, long allocs)
{
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}
