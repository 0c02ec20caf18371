// waveout.cpp -- the looping wave output on an SDL audio device (sdl back end): 48000 Hz,
// signed 16-bit stereo, one caller-owned ring played round and round from the audio callback.
//
// The device pulls bytes through the callback; the callback copies the next bytes of the ring
// into SDL's buffer and only then counts them as played. So the position never runs ahead of
// what SDL has taken, and every ring byte behind it may be rewritten by the mixer while the
// device plays on. The ring pointer and length are set while the device is paused and locked,
// the position is one atomic word that the callback advances and the mixer thread reads.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/posix/quiet.h"
#include "platform/waveout.h"

namespace {

constexpr int OutputRate = 48000;
constexpr int OutputChannels = 2;
constexpr int CallbackFrames = 1024; // one player block per callback: about 21 ms

struct WaveOutState {
    SDL_AudioDeviceID device = 0;
    bool subsystemUp = false;
    const std::uint8_t* ring = nullptr; // read by the callback; changed only under the device lock
    std::uint32_t ringBytes = 0;
    std::atomic<std::uint32_t> played{0}; // bytes taken since the loop was written, wraps at 2^32
};
WaveOutState WaveOut;

void FillFromRing(void*, Uint8* stream, int len)
{
    const std::uint8_t* ring = WaveOut.ring;
    std::uint32_t bytes = WaveOut.ringBytes;
    if (!ring || bytes == 0) {
        std::memset(stream, 0, static_cast<std::size_t>(len));
        return;
    }
    // Acquire: the mixer's rewrites of the blocks about to be copied happened before its last
    // position query, which is a release on the same word.
    std::uint32_t at = WaveOut.played.load(std::memory_order_acquire) % bytes;
    std::uint32_t left = static_cast<std::uint32_t>(len);
    Uint8* out = stream;
    while (left > 0) {
        std::uint32_t run = bytes - at < left ? bytes - at : left;
        std::memcpy(out, ring + at, run);
        out += run;
        left -= run;
        at = (at + run) % bytes;
    }
    // Only now are these bytes the device's: the mixer may overwrite them from here on.
    WaveOut.played.fetch_add(static_cast<std::uint32_t>(len), std::memory_order_acq_rel);
}

} // namespace

bool OpenWaveOut()
{
    if (WaveOut.device) return true;
    if (!WaveOut.subsystemUp) {
        QuietSoundLibraries();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        WaveOut.subsystemUp = true;
    }
    SDL_AudioSpec want{};
    want.freq = OutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = OutputChannels;
    want.samples = CallbackFrames;
    want.callback = FillFromRing;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware wants another format, so the ring is
    // always taken as 48 kHz 16-bit stereo.
    WaveOut.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (WaveOut.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        WaveOut.subsystemUp = false;
        return false;
    }
    return true;
}

// The device copies whatever the callback asks for and never waits for the mixer, so the block
// size plays no part here.
bool WriteWaveLoop(const void* ring, std::uint32_t bytes, std::uint32_t)
{
    if (!WaveOut.device || !ring || bytes < 4) return false;
    SDL_PauseAudioDevice(WaveOut.device, 1);
    SDL_LockAudioDevice(WaveOut.device);
    WaveOut.ring = static_cast<const std::uint8_t*>(ring);
    WaveOut.ringBytes = bytes & ~3u; // whole frames
    WaveOut.played.store(0, std::memory_order_release);
    SDL_UnlockAudioDevice(WaveOut.device);
    SDL_PauseAudioDevice(WaveOut.device, 0);
    return true;
}

std::uint32_t WaveOutPosition()
{
    // A read-modify-write, not a plain load: it takes in every byte the callback has counted
    // (acquire) and publishes the ring blocks rendered since the last query (release).
    return WaveOut.played.fetch_add(0, std::memory_order_acq_rel);
}

bool RewriteWaveAhead(void (*rewrite)(std::uint32_t position))
{
    if (!WaveOut.device || !WaveOut.ring) return false;
    // The lock keeps the callback out: the bytes from the position on are not taken meanwhile.
    SDL_LockAudioDevice(WaveOut.device);
    rewrite(WaveOut.played.load(std::memory_order_acquire));
    SDL_UnlockAudioDevice(WaveOut.device);
    return true;
}

void ResetWaveOut()
{
    if (!WaveOut.device) return;
    SDL_PauseAudioDevice(WaveOut.device, 1);
    // The lock waits for a callback that is running, so the ring is not read after this.
    SDL_LockAudioDevice(WaveOut.device);
    WaveOut.ring = nullptr;
    WaveOut.ringBytes = 0;
    WaveOut.played.store(0, std::memory_order_release);
    SDL_UnlockAudioDevice(WaveOut.device);
}

void CloseWaveOut()
{
    if (WaveOut.device) {
        SDL_CloseAudioDevice(WaveOut.device);
        WaveOut.device = 0;
    }
    WaveOut.ring = nullptr;
    WaveOut.ringBytes = 0;
    if (WaveOut.subsystemUp) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        WaveOut.subsystemUp = false;
    }
}
