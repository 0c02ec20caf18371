// playback.cpp -- starting, stopping and steering the music: the wave device, the priming of
// the output ring, the mixer thread that keeps it filled, and the small status accessors.
//
// Two threads share this file. The caller's thread runs PlayModule, StopModule and the
// accessors; the mixer thread re-renders each ring block as soon as the device has played it.
// They share only the atomic words of Shared (song.h) and the teardown word below. When a
// play-once song runs off its end the mixer thread itself releases the device and the song;
// a StopModule arriving at the same moment must not release them a second time, so whoever
// takes the teardown word by an exchange does the releases, and nobody else.
#include <atomic>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/waveout.h"
#include "player/player.h"
#include "player/song.h"

namespace {

// Master volume by level: 32768 * 10^(-(25 - level) * 2 / 20), 2 dB apart from -48 dB to 0 dB.
// Level 0 is 1, not 0: 0 is the "never set" mark that PlayModule turns into full volume, so a
// volume turned all the way down stays down across songs.
constexpr std::int32_t VolumeTable[26] = {
    1,    130,  164,  207,  260,  328,  413,  519,   654,   823,   1036,  1305,  1642,
    2068, 2603, 3277, 4125, 5193, 6538, 8231, 10362, 13045, 16423, 20675, 26029, 32768,
};
constexpr int TopVolumeLevel = 25;
constexpr std::int32_t FullVolume = 32768;

constexpr int MixerSleepMs = 5;
constexpr int BlockShift = 12; // 4096 bytes a block
static_assert(1 << BlockShift == BlockBytes, "device positions turn into blocks by a shift");

struct PlaybackState {
    // Caller's thread only.
    std::thread mixer;
    char title[24] = {}; // the loaded title; GetModuleTitle shows it while live

    // True while a device or a song may be held. Taken with exchange(false) by the one that
    // releases them: StopModule on the caller's thread, or the mixer thread at the end of a
    // play-once song. It also hands the device flag below from one thread to the other.
    std::atomic<bool> live{false};
    bool deviceOpen = false;
};
PlaybackState Playback;

// Runs on whichever thread took the teardown word.
void ReleaseDeviceAndSong()
{
    if (Playback.deviceOpen) {
        Playback.deviceOpen = false;
        ResetWaveOut();
        CloseWaveOut();
    }
    if (SongLoaded()) ReleaseSong();
}

// The music's last sound is a short fade, not a cut mid-waveform: the ring from the device's
// play position on falls to silence over FadeFrames frames. A device that plays by itself is
// given the time to play the fade and a block of the silence after it: until its position has
// passed them, or has stood still for a while (a device that has stopped), bounded.
constexpr int FadeStallMs = 150;
constexpr int FadeLimitMs = 500;
std::uint32_t FadeStart = 0; // the play position the fade begins at

void FadeOut()
{
    const bool realTime = RewriteWaveAhead([](std::uint32_t position) {
        FadeStart = position;
        FadeRingFrom(position);
    });
    if (!realTime) return;
    const std::uint32_t needed = FadeFrames * 4 + BlockBytes;
    std::uint32_t last = WaveOutPosition();
    int still = 0;
    for (int waited = 0; waited < FadeLimitMs && last - FadeStart < needed; ++waited) {
        SleepMilliseconds(1);
        const std::uint32_t now = WaveOutPosition();
        still = now == last ? still + 1 : 0;
        if (still >= FadeStallMs) break;
        last = now;
    }
}

void MixerThread()
{
    RaiseThreadPriority();
    std::uint32_t playing = (WaveOutPosition() >> BlockShift) & (RingBlocks - 1);
    for (;;) {
        SleepMilliseconds(MixerSleepMs);
        if (Shared.stopRequest.load(std::memory_order_relaxed)) return;
        if (static_cast<std::uint32_t>(NextRingBlock()) == playing) {
            // Caught up with the device: look where it is now, sleep, look again.
            playing = (WaveOutPosition() >> BlockShift) & (RingBlocks - 1);
            continue;
        }
        // The heard index follows the device; paused blocks are silence and do not move it.
        if (!Shared.paused.load(std::memory_order_relaxed)) {
            std::uint32_t heard = Shared.heardIndex.load(std::memory_order_relaxed);
            Shared.heardIndex.store((heard + 1) % RingBlocks, std::memory_order_relaxed);
        }
        if (!MixBlock()) {
            // A play-once song ended: tear down from here. The thread object stays for
            // StopModule (or the next PlayModule) to join; a thread cannot join itself.
            Shared.stopRequest.store(1, std::memory_order_relaxed);
            RewindRing();
            if (Playback.live.exchange(false, std::memory_order_acq_rel)) ReleaseDeviceAndSong();
            return;
        }
    }
}

} // namespace

void StopModule()
{
    bool playing = false; // the mixer kept the device playing until now
    if (Playback.mixer.joinable()) {
        Shared.stopRequest.store(1, std::memory_order_relaxed);
        Playback.mixer.join();
        playing = Playback.live.load(std::memory_order_acquire) && Playback.deviceOpen;
    }
    MarkMixerThread(false);
    if (playing) FadeOut();
    RewindRing();
    if (Playback.live.exchange(false, std::memory_order_acq_rel)) ReleaseDeviceAndSong();
    Playback.title[0] = '\0';
}

int PlayModule(const void* source, std::uint32_t size, std::uint32_t flags)
{
    StopModule();
    if (!source) return 0;

    SourceKind kind = (flags & ModuleInMemory)   ? SourceMemory
                      : (flags & ModuleFromFile) ? SourceFile
                                                 : SourceResource;
    Shared.playOnce.store((flags & ModulePlayOnce) ? 1 : 0, std::memory_order_relaxed);
    Shared.paused.store((flags & ModulePaused) ? 1 : 0, std::memory_order_relaxed);
    if (Shared.masterVolume.load(std::memory_order_relaxed) == 0)
        Shared.masterVolume.store(FullVolume, std::memory_order_relaxed);

    // From here on, a failure anywhere is cleaned up by StopModule.
    Playback.live.store(true, std::memory_order_relaxed);
    // A device that does not open shows up when the ring is written, after the load: a bad
    // module and a missing device fail the same way.
    Playback.deviceOpen = OpenWaveOut();

    if (!LoadSong(source, size, kind)) {
        StopModule();
        return 0;
    }
    std::strncpy(Playback.title, SongTitle(), sizeof Playback.title - 1);
    Playback.title[sizeof Playback.title - 1] = '\0';

    // The whole ring is rendered here before the device starts: about 341 ms of music.
    do {
        if (!MixBlock()) { // a play-once song shorter than the ring
            StopModule();
            return 0;
        }
    } while (NextRingBlock() != 0);

    Shared.stopRequest.store(0, std::memory_order_relaxed);
    if (!Playback.deviceOpen || !WriteWaveLoop(OutputRing(), RingBytes, BlockBytes)) {
        StopModule();
        return 0;
    }
    MarkMixerThread(true);
    try {
        Playback.mixer = std::thread(MixerThread);
    } catch (const std::system_error&) {
        StopModule();
        return 0;
    }
    return 1;
}

void PauseModule() { Shared.paused.store(1, std::memory_order_relaxed); }

void ResumeModule() { Shared.paused.store(0, std::memory_order_relaxed); }

void SetModuleVolume(int level)
{
    if (level > TopVolumeLevel || level < 0) level = TopVolumeLevel;
    Shared.masterVolume.store(VolumeTable[level], std::memory_order_relaxed);
}

std::uint32_t GetModuleLevels()
{
    std::uint32_t heard = Shared.heardIndex.load(std::memory_order_relaxed) % RingBlocks;
    return Shared.levels[heard].load(std::memory_order_relaxed);
}

std::uint32_t GetModulePosition()
{
    std::uint32_t heard = Shared.heardIndex.load(std::memory_order_relaxed) % RingBlocks;
    return Shared.positions[heard].load(std::memory_order_relaxed);
}

std::uint32_t GetModuleTime() { return Shared.timeMs.load(std::memory_order_relaxed); }

const char* GetModuleTitle()
{
    // After a play-once song ended on the mixer's side nothing is live any more: empty, as
    // after StopModule.
    return Playback.live.load(std::memory_order_acquire) ? Playback.title : "";
}

void SetModuleOrder(std::uint16_t order)
{
    // Row 0 of the order; the sequencer plays order 0 for an order the song does not have.
    Shared.orderRequest.store(std::uint32_t{order} << 16, std::memory_order_relaxed);
}
