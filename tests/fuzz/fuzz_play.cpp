// fuzz_play.cpp -- libFuzzer target for playback: loads the input, then runs a bounded number
// of sequencer ticks with a short mix after each, made with the portable inner loop and with a
// fast one (which must agree), and one whole block where the song's ticks are long enough for
// that to stay short. The work of one input is bounded in ticks and frames, whatever its channel
// count and tempo claim. The last byte's low bit plays the song once, so that the end of the song
// is reached too; its next bit picks the fast inner loop.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "player/module.h"
#include "player/song.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/helpers/mix_voices.h"

namespace {

constexpr int MaxTicks = 64;
// Mixed frames times channels over all ticks of one input.
constexpr int ChannelFrameBudget = 32768;

std::int64_t Portable[2 * BlockFrames], Chosen[2 * BlockFrames];
Voice Before[2 * MaxChannels], After[2 * MaxChannels];

// Mixes run frames with the portable inner loop and again, from the same voices, with the
// chosen one: every path must give the same sums and leave the voices in the same place.
void MixBothWays(MixPath path, int run)
{
    int voices = 2 * Player.channels;
    std::memcpy(Before, Player.voices, sizeof(Voice) * std::size_t(voices));
    std::memset(Portable, 0, sizeof Portable);
    SelectMixPath(MixPathPortable);
    MixVoices(Portable, run);
    std::memcpy(After, Player.voices, sizeof(Voice) * std::size_t(voices));
    std::memcpy(Player.voices, Before, sizeof(Voice) * std::size_t(voices));
    std::memset(Chosen, 0, sizeof Chosen);
    if (!SelectMixPath(path)) SelectMixPath(MixPathBest);
    MixVoices(Chosen, run);
    if (std::memcmp(Portable, Chosen, sizeof(std::int64_t) * 2 * std::size_t(run)) != 0) {
        std::fprintf(stderr, "mix path %d sums differ from the portable path's\n", int(path));
        __builtin_trap();
    }
    for (int i = 0; i < voices; ++i) {
        const Voice &a = After[i], &b = Player.voices[i];
        if (a.sample != b.sample || a.position != b.position || a.direction != b.direction ||
            a.currentLeft != b.currentLeft || a.currentRight != b.currentRight ||
            a.rampFrames != b.rampFrames) {
            std::fprintf(stderr, "mix path %d left voice %d elsewhere\n", int(path), i);
            __builtin_trap();
        }
    }
}

void Play(MixPath path)
{
    int channels = Player.channels > 0 ? Player.channels : 1;
    int perTick = ChannelFrameBudget / MaxTicks / channels; // 8..512 frames
    for (int tick = 0; tick < MaxTicks; ++tick) {
        TickStep();
        if (Player.ended) return;
        int run = static_cast<int>(Player.samplesLeft < std::uint32_t(perTick) ? Player.samplesLeft
                                                                               : perTick);
        MixBothWays(path, run);
        Player.samplesLeft = 0; // the rest of the tick is skipped
    }
    // A whole block through the song's renderer, when it holds a few ticks at most.
    if (Player.samplesPerTick * 4 >= BlockFrames) MixBlock();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20)) return 0;
    std::uint8_t last = size > 0 ? data[size - 1] : 0;
    bool playOnce = last & 1;
    MixPath path = (last & 2) ? MixPathAvx512 : MixPathAvx2; // the fastest there is, if not
    if (LoadFuzzInput(data, size, false, playOnce)) Play(path);
    ReleaseSong();
    SelectMixPath(MixPathBest);
    return 0;
}
