// fuzz_play.cpp -- libFuzzer target for playback: loads the input, then runs a bounded number
// of sequencer ticks with a short mix after each, and one whole block where the song's ticks
// are long enough for that to stay short. The work of one input is bounded in ticks and frames,
// whatever its channel count and tempo claim. The last byte's low bit plays the song once, so
// that the end of the song is reached too.
#include <cstddef>
#include <cstdint>

#include "player/module.h"
#include "player/song.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr int MaxTicks = 64;
// Mixed frames times channels over all ticks of one input.
constexpr int ChannelFrameBudget = 32768;

std::int64_t Mix[2 * BlockFrames];

void Play()
{
    int channels = Player.channels > 0 ? Player.channels : 1;
    int perTick = ChannelFrameBudget / MaxTicks / channels; // 8..512 frames
    for (int tick = 0; tick < MaxTicks; ++tick) {
        TickStep();
        if (Player.ended) return;
        int run = static_cast<int>(Player.samplesLeft < std::uint32_t(perTick) ? Player.samplesLeft
                                                                               : perTick);
        MixVoices(Mix, run);
        Player.samplesLeft = 0; // the rest of the tick is skipped
    }
    // A whole block through the renderer, when it holds a few ticks at most.
    if (Player.samplesPerTick * 4 >= BlockFrames) MixBlock();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20)) return 0;
    bool playOnce = size > 0 && (data[size - 1] & 1);
    if (LoadFuzzInput(data, size, false, playOnce)) Play();
    ReleaseSong();
    return 0;
}
