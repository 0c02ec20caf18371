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
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/platform.h"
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
    std::uint32_t songLength = 0; // order entries of the song, for SetModuleOrder
    char title[24] = {};          // the loaded title; GetModuleTitle shows it while live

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

void MixerThread()
{
    RaiseThreadPriority();
    std::uint32_t playing = (WaveOutPosition() >> BlockShift) & (RingBlocks - 1);
    for (;;) {
        SleepMilliseconds(MixerSleepMs);
        if (Shared.stopRequest.load(std::memory_order_relaxed)) return;
        if (static_cast<std::uint32_t>(BlockIndex) == playing) {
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
            BlockIndex = 0;
            if (Playback.live.exchange(false, std::memory_order_acq_rel)) ReleaseDeviceAndSong();
            return;
        }
    }
}

std::uint32_t ReadU16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

// The song length from the module header (offset 64), read on the caller's thread so that
// SetModuleOrder never looks into a song the mixer thread may be releasing. Only called after
// the loader accepted the module, so the header is there.
std::uint32_t SongLengthOf(const void* source, std::uint32_t size, SourceKind kind)
{
    const std::uint8_t* data = nullptr;
    std::size_t length = 0;
    std::uint8_t header[66] = {};
    switch (kind) {
    case SourceMemory:
        data = static_cast<const std::uint8_t*>(source);
        length = size;
        break;
    case SourceResource: {
        auto id = reinterpret_cast<std::uintptr_t>(source);
        bool found = id < 65536 ? FindResourceById(static_cast<int>(id), &data, &length)
                                : FindResource(static_cast<const char*>(source), &data, &length);
        if (!found) return 0;
        break;
    }
    case SourceFile: {
        FILE* f = std::fopen(static_cast<const char*>(source), "rb");
        if (!f) return 0;
        length = std::fread(header, 1, sizeof header, f);
        std::fclose(f);
        data = header;
        break;
    }
    }
    return length >= 66 ? ReadU16(data + 64) : 0;
}

} // namespace

void StopModule()
{
    if (Playback.mixer.joinable()) {
        Shared.stopRequest.store(1, std::memory_order_relaxed);
        Playback.mixer.join();
    }
    BlockIndex = 0;
    if (Playback.live.exchange(false, std::memory_order_acq_rel)) ReleaseDeviceAndSong();
    Playback.songLength = 0;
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
    Playback.songLength = SongLengthOf(source, size, kind);
    std::strncpy(Playback.title, SongTitle(), sizeof Playback.title - 1);
    Playback.title[sizeof Playback.title - 1] = '\0';

    // The whole ring is rendered here before the device starts: about 341 ms of music.
    do {
        if (!MixBlock()) { // a play-once song shorter than the ring
            StopModule();
            return 0;
        }
    } while (BlockIndex != 0);

    Shared.stopRequest.store(0, std::memory_order_relaxed);
    if (!Playback.deviceOpen || !WriteWaveLoop(OutputRing, RingBytes, BlockBytes)) {
        StopModule();
        return 0;
    }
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
    Shared.pendingOrder.store(order < Playback.songLength ? order : 0, std::memory_order_relaxed);
    Shared.pendingRow.store(0, std::memory_order_relaxed);
}
