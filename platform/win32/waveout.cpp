// waveout.cpp -- the looping wave output on winmm: 48000 Hz, signed 16-bit stereo, one
// caller-owned ring handed to the device as one header that loops for ever
//
// waveOutGetPosition counts the bytes the device has played; everything behind that has been
// taken, so the mixer may rewrite it while the device plays on.
#include "platform/win32/system.h"

#include <mmsystem.h>

#include <cstdint>
#include <mutex>

#include "platform/waveout.h"

namespace {

constexpr int OutputRate = 48000;
constexpr int OutputChannels = 2;
constexpr int BytesPerFrame = 4;

struct WaveOutState {
    std::mutex lock; // the mixer thread asks for the position while the main thread may reset
    HWAVEOUT device = nullptr;
    WAVEHDR header{};
    bool written = false;     // the header is prepared and queued
    std::uint32_t last = 0;   // the device's byte count, as last read
    std::uint32_t played = 0; // bytes played since the loop was written, wraps at 2^32
};
WaveOutState WaveOut;

void Unwrite()
{
    if (!WaveOut.written) return;
    waveOutReset(WaveOut.device);
    waveOutUnprepareHeader(WaveOut.device, &WaveOut.header, sizeof WaveOut.header);
    WaveOut.header = WAVEHDR{};
    WaveOut.written = false;
}

} // namespace

bool OpenWaveOut()
{
    std::lock_guard<std::mutex> hold(WaveOut.lock);
    if (WaveOut.device) return true;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = OutputChannels;
    format.nSamplesPerSec = OutputRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = BytesPerFrame;
    format.nAvgBytesPerSec = OutputRate * BytesPerFrame;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return false;
    WaveOut.device = device;
    return true;
}

// The device plays the header round and round; it never waits for the mixer, so the block
// size plays no part here.
bool WriteWaveLoop(const void* ring, std::uint32_t bytes, std::uint32_t)
{
    std::lock_guard<std::mutex> hold(WaveOut.lock);
    if (!WaveOut.device || !ring || bytes < BytesPerFrame) return false;
    Unwrite();
    WAVEHDR& h = WaveOut.header;
    h.lpData = static_cast<LPSTR>(const_cast<void*>(ring));
    h.dwBufferLength = bytes & ~static_cast<std::uint32_t>(BytesPerFrame - 1); // whole frames
    h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    h.dwLoops = 0xFFFFFFFF;
    if (waveOutPrepareHeader(WaveOut.device, &h, sizeof h) != MMSYSERR_NOERROR) {
        h = WAVEHDR{};
        return false;
    }
    // The device's own count goes on from where a reset left it: the loop counts from here.
    MMTIME time{};
    time.wType = TIME_BYTES;
    waveOutGetPosition(WaveOut.device, &time, sizeof time);
    WaveOut.last = time.wType == TIME_BYTES ? time.u.cb : 0;
    WaveOut.played = 0;
    if (waveOutWrite(WaveOut.device, &h, sizeof h) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(WaveOut.device, &h, sizeof h);
        h = WAVEHDR{};
        return false;
    }
    WaveOut.written = true;
    return true;
}

std::uint32_t WaveOutPosition()
{
    std::lock_guard<std::mutex> hold(WaveOut.lock);
    if (!WaveOut.written) return WaveOut.played;
    MMTIME time{};
    time.wType = TIME_BYTES;
    if (waveOutGetPosition(WaveOut.device, &time, sizeof time) == MMSYSERR_NOERROR &&
        time.wType == TIME_BYTES) {
        // Differences of the device's 32-bit count, so that its wrap does not matter.
        WaveOut.played += time.u.cb - WaveOut.last;
        WaveOut.last = time.u.cb;
    }
    return WaveOut.played;
}

// winmm reads the looping header as it plays and offers no lock: the bytes from the reported
// position on are rewritten as they stand, and a driver that has read ahead plays a few
// milliseconds of the old bytes first.
bool RewriteWaveAhead(void (*rewrite)(std::uint32_t position))
{
    if (!WaveOut.written) return false;
    rewrite(WaveOutPosition());
    return true;
}

void ResetWaveOut()
{
    std::lock_guard<std::mutex> hold(WaveOut.lock);
    if (!WaveOut.device) return;
    Unwrite();
    WaveOut.played = 0;
}

void CloseWaveOut()
{
    std::lock_guard<std::mutex> hold(WaveOut.lock);
    if (!WaveOut.device) return;
    Unwrite();
    waveOutClose(WaveOut.device);
    WaveOut.device = nullptr;
    WaveOut.played = 0;
}
