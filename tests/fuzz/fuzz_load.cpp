// fuzz_load.cpp -- libFuzzer target for the loader: loads the input (from memory, or through
// the file source when the last byte's low bit is set), reads every cell of every pattern and
// every value of every sample, so that a wrong length or pointer shows, and releases the song.
#include <cstddef>
#include <cstdint>

#include "player/module.h"
#include "player/song.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

volatile std::uint32_t Sink; // keeps the reads from being optimised away

void WalkSong()
{
    std::uint32_t sum = 0;
    for (std::uint32_t p = 0; p < Player.patternCount; ++p) {
        const PatternEntry& pattern = Player.patterns[p];
        if (!pattern.cells) continue;
        std::size_t cells = std::size_t(pattern.rows) * std::size_t(Player.channels);
        for (std::size_t i = 0; i < cells; ++i)
            sum += pattern.cells[i].note + pattern.cells[i].effect;
    }
    for (int i = 0; i < Player.instrumentCount; ++i) {
        const InstrumentRecord& inst = Player.instruments[i];
        for (const SampleBlock* s : inst.samples) {
            if (!s || !s->data) continue;
            // the values, the guard and the two spare values after them
            for (std::uint32_t k = 0; k < s->length + 3; ++k)
                sum += static_cast<std::uint16_t>(s->data[k]);
            sum += s->loopStart + s->loopLength;
        }
        for (std::uint8_t n : inst.sampleForNote)
            sum += n;
    }
    Sink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20)) return 0;
    bool fromFile = size > 0 && (data[size - 1] & 1);
    if (LoadFuzzInput(data, size, fromFile, false)) WalkSong();
    ReleaseSong();
    return 0;
}
