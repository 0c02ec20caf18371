// player_bench.cpp -- rendering speed of the module player: seconds of audio per CPU second
// for modules of 4 to 32 channels through the portable mixer loops and through the best the
// processor offers, with a check that rendering allocates nothing. bench/peers/speed.py times
// the whole xmrender program beside other players on real modules.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "player/module.h"
#include "player/song.h"
#include "tools/xm/xm_writer.h"

// GCC pairs the replaced operator new below with the library's delete inside inlined
// containers and warns of a mismatch; both sides here are malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long> Allocations{0};

std::vector<std::uint8_t> BusyModule(int channels)
{
    xm::Module m;
    m.channels = channels;
    m.orders = {0, 1};
    for (int n = 0; n < 2; ++n) {
        auto& p = m.AddPattern(64);
        for (int r = 0; r < 64; r += 2)
            for (int c = 0; c < channels; ++c) {
                std::uint8_t effect =
                    static_cast<std::uint8_t>(r % 8 == 0 ? 0x04 : (r % 8 == 2 ? 0x0A : 0x00));
                p.at(r, c) = {xm::NoteOf(2 + c % 4, (r + c) % 12),
                              static_cast<std::uint8_t>(1 + c % 3), 0x40, effect, 0x23};
            }
    }
    for (int i = 0; i < 3; ++i) {
        xm::Sample s;
        for (int k = 0; k < 2000 + 500 * i; ++k)
            s.data.push_back(((k * (7 + i)) % 200) - 100);
        s.loopType = static_cast<std::uint8_t>(1 + i % 2);
        s.loopStart = 100;
        s.loopLength = 1500;
        xm::Instrument in = xm::SimpleInstrument(s);
        in.volume.points = {{0, 64}, {20, 40}, {60, 50}};
        in.volume.type = 1;
        in.vibratoDepth = 4;
        in.vibratoRate = 20;
        m.instruments.push_back(in);
    }
    return m.Build();
}

void RenderModule(benchmark::State& state)
{
    auto image = BusyModule(static_cast<int>(state.range(0)));
    auto path = static_cast<MixPath>(state.range(1));
    state.SetLabel(path == MixPathPortable ? "portable" : "best");
    if (!SelectMixPath(path)) {
        state.SkipWithError("path not available");
        return;
    }
    Shared.masterVolume.store(32768);
    Shared.playOnce.store(0);
    if (!LoadSong(image.data(), static_cast<std::uint32_t>(image.size()), SourceMemory)) {
        state.SkipWithError("module did not load");
        return;
    }
    long before = Allocations.load();
    std::int64_t blocks = 0;
    for (auto _ : state) {
        MixBlock();
        benchmark::DoNotOptimize(OutputRing()[0]);
        ++blocks;
    }
    long during = Allocations.load() - before;
    ReleaseSong();
    SelectMixPath(MixPathBest);
    if (during != 0) state.SkipWithError("rendering allocated memory");
    double audioSeconds = static_cast<double>(blocks * BlockFrames) / 48000.0;
    // with UseRealTime off the rate counters divide by CPU time
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["allocations"] = static_cast<double>(during);
}
BENCHMARK(RenderModule)
    ->ArgsProduct({{4, 8, 16, 32}, {MixPathPortable, MixPathBest}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

// Counts every allocation of the process, so the benchmark can tell that rendering makes none.
void* operator new(std::size_t n)
{
    Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
