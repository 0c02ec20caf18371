// song.cpp -- the loaded song rendered block by block into the output ring: the sequencer's
// ticks and the mixer's runs into the mix buffer, then rounding, clamp and master volume into
// 16-bit stereo, with the status slots and time counter beside it.
#include <cstdlib>
#include <cstring>

#include "player/module.h"
#include "player/song.h"

PlayerShared Shared;

namespace {

struct RenderState {
    std::int16_t ring[RingBytes / 2]; // the output ring: left, right, left, right, ...
    int blockIndex;                   // the next ring block to render
    bool loaded;
    char title[24];
    int framesMixed; // of the last block
    // Summed in 32 bits a few voices at a time and in 64 bits beyond that: many full-level
    // voices would overflow 32-bit sums long before the conversion clamps them.
    std::int32_t partial[2 * BlockFrames];
    std::int64_t mix[2 * BlockFrames];
    bool mixerThread; // see MarkMixerThread; the caller's thread only
};
RenderState Render;

void ResetStatus()
{
    Shared.heardIndex.store(0, std::memory_order_relaxed);
    Shared.timeMs.store(0, std::memory_order_relaxed);
    for (int i = 0; i < RingBlocks; ++i) {
        Shared.levels[i].store(0, std::memory_order_relaxed);
        Shared.positions[i].store(0, std::memory_order_relaxed);
    }
}

} // namespace

void MarkMixerThread(bool runs) { Render.mixerThread = runs; }

bool MixerThreadRuns() { return Render.mixerThread; }

bool LoadSong(const void* source, std::uint32_t size, SourceKind kind)
{
    ReleaseSong();
    Player = PlayerState{};
    ArenaCreate();
    bool ok = SourceOpen(source, size, kind) && LoadModule(Render.title);
    SourceClose();
    if (!ok) {
        ReleaseSong();
        return false;
    }
    Shared.orderRequest.store(NoOrderRequest, std::memory_order_relaxed);
    ResetStatus();
    Render.loaded = true;
    return true;
}

void ReleaseSong()
{
    ArenaRelease();
    Player = PlayerState{};
    Render.loaded = false;
    std::memset(Render.title, 0, sizeof Render.title);
    ResetStatus();
}

bool SongLoaded() { return Render.loaded; }
const char* SongTitle() { return Render.title; }
int BlockFramesMixed() { return Render.framesMixed; }
const std::int16_t* OutputRing() { return Render.ring; }
const std::int16_t* OutputBlock(int block) { return Render.ring + 2 * BlockFrames * block; }
int NextRingBlock() { return Render.blockIndex; }
void RewindRing() { Render.blockIndex = 0; }

void FadeRingFrom(std::uint32_t at)
{
    constexpr std::uint32_t Frames = RingBytes / 4;
    std::uint32_t frame = (at / 4) % Frames;
    for (std::uint32_t i = 0; i < Frames; ++i, frame = (frame + 1) % Frames) {
        // Gain in 1/FadeFrames steps, the last frame of the fade one step above silence.
        const std::int32_t gain = i < FadeFrames ? FadeFrames - static_cast<std::int32_t>(i) : 0;
        for (int c = 0; c < 2; ++c) {
            std::int16_t& s = Render.ring[2 * frame + c];
            s = static_cast<std::int16_t>(std::int32_t{s} * gain / FadeFrames);
        }
    }
}

bool MixBlock()
{
    const int b = Render.blockIndex;
    std::memset(Render.mix, 0, sizeof Render.mix);
    std::memset(Render.partial, 0, sizeof Render.partial);
    bool wide = false; // some of the block went to the 64-bit mix
    bool paused = Shared.paused.load(std::memory_order_relaxed) != 0;
    bool playing = true;
    int frame = 0;
    if (!paused && Render.loaded && !Player.ended) {
        while (frame < BlockFrames) {
            if (Player.samplesLeft == 0) {
                TickStep();
                if (Player.ended) {
                    playing = false;
                    break;
                }
            }
            int run = BlockFrames - frame;
            if (static_cast<std::uint32_t>(run) > Player.samplesLeft)
                run = static_cast<int>(Player.samplesLeft);
            wide |= MixVoicesInto(Render.partial + 2 * frame, Render.mix + 2 * frame, run);
            Shared.timeMs.fetch_add(static_cast<std::uint32_t>(run * 20 / 960),
                                    std::memory_order_relaxed);
            frame += run;
            Player.samplesLeft -= static_cast<std::uint32_t>(run);
        }
        if (playing)
            Shared.positions[b].store((std::uint32_t(Player.order) << 16) |
                                          (std::uint32_t(Player.row) & 0xFFFF),
                                      std::memory_order_relaxed);
    } else if (Render.loaded && Player.ended) {
        playing = false;
    }
    Render.framesMixed = frame;

    std::int64_t master = Shared.masterVolume.load(std::memory_order_relaxed);
    std::uint32_t sum[2] = {0, 0};
    std::int16_t* out = Render.ring + 2 * BlockFrames * b;
    if (wide) {
        FoldPartial(Render.mix, Render.partial, 2 * BlockFrames);
        ConvertMix(Render.mix, out, 2 * BlockFrames, static_cast<std::uint32_t>(master), sum);
    } else {
        ConvertPartial(Render.partial, out, 2 * BlockFrames, static_cast<std::uint32_t>(master),
                       sum);
    }
    Render.blockIndex = (b + 1) % RingBlocks;
    if (paused)
        Shared.levels[b].store(0, std::memory_order_relaxed);
    else
        Shared.levels[b].store(static_cast<std::uint32_t>(((sum[0] >> 10) << 16) | (sum[1] >> 10)),
                               std::memory_order_relaxed);
    return playing;
}
