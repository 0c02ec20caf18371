// waveout.cpp -- the scripted wave output: a device that plays one frame's worth of the ring
// (800 stereo frames, 3200 bytes) each time a frame is presented, and can keep what it played.
// It is the scripted window's wave clock from the moment it is opened.
//
// The same key script must give the same sound, however fast the replay runs. The mixer thread
// re-renders ring blocks behind the play position and asks for the position again only once it
// has caught up, so a position query tells that every block played before the position it
// was given last time has been rendered anew (its release of the query word publishes them).
// Before the device takes bytes, it waits (bounded) until the block they lie in has been
// rendered since the device last played it.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/scripted/script.h"
#include "platform/waveout.h"

// ---------------------------------------------------------------------------------------------
// State

constexpr auto MixerWaitLimit = std::chrono::seconds(1);

static struct {
    std::atomic<bool> open{false};
    // The looping buffer, nullptr while none is written. A play-once song ends playback from
    // the mixer thread, so these two are atomic.
    std::atomic<const std::uint8_t*> ring{nullptr};
    std::atomic<std::uint32_t> ringBytes{0};
    std::atomic<std::uint32_t> blockBytes{0}; // what the mixer renders at a time
    std::atomic<std::uint32_t> position{0};   // bytes played since the loop was written
    // Position queries: the value given last, and the one before it, which is rendered up to.
    std::atomic<std::uint32_t> lastGiven{0};
    std::atomic<std::uint32_t> renderedUpTo{0};
    bool capture = false;
    bool warned = false;
    std::vector<std::int16_t> captured;
} Wave;

// ---------------------------------------------------------------------------------------------
// Helpers

// Waits until the bytes [pos, pos + count) hold what the mixer rendered for this lap.
static void WaitForRenderedBytes(std::uint32_t pos, std::uint32_t count, std::uint32_t ringBytes)
{
    const std::uint32_t block = Wave.blockBytes.load(std::memory_order_acquire);
    std::uint32_t lastBlock = (pos + count - 1) & ~(block - 1);
    if (lastBlock < ringBytes)
        return; // first lap: the whole ring was rendered before the loop was written
    // The block was last played until lastBlock - ringBytes + block.
    std::uint32_t needed = lastBlock - ringBytes + block;
    auto start = std::chrono::steady_clock::now();
    while (static_cast<std::int32_t>(Wave.renderedUpTo.load(std::memory_order_acquire) - needed) <
           0) {
        if (std::chrono::steady_clock::now() - start > MixerWaitLimit) {
            if (!Wave.warned)
                std::fprintf(stderr, "scripted wave output: the mixer fell behind; the captured "
                                     "sound may differ from run to run\n");
            Wave.warned = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// ---------------------------------------------------------------------------------------------
// Script controls

void ScriptCaptureAudio(bool on) { Wave.capture = on; }
const std::vector<std::int16_t>& ScriptCapturedAudio() { return Wave.captured; }
void ScriptClearCapturedAudio() { Wave.captured.clear(); }

bool ScriptWriteCapturedWav(const char* path)
{
    std::vector<std::uint8_t> bytes(WaveFileHeaderBytes + 2 * Wave.captured.size());
    MakeWaveFileHeader(static_cast<std::uint32_t>(Wave.captured.size() / 2), bytes.data());
    std::uint8_t* p = bytes.data() + WaveFileHeaderBytes;
    for (std::int16_t s : Wave.captured) {
        *p++ = static_cast<std::uint8_t>(s);
        *p++ = static_cast<std::uint8_t>(s >> 8);
    }
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    written = std::fclose(f) == 0 && written;
    if (!written) std::remove(path); // no truncated file behind
    return written;
}

void ScriptAdvanceWaveOut()
{
    const std::uint8_t* ring = Wave.ring.load(std::memory_order_acquire);
    std::uint32_t ringBytes = Wave.ringBytes.load(std::memory_order_acquire);
    if (!ring || ringBytes == 0) return;
    std::uint32_t pos = Wave.position.load();
    if (Wave.capture) {
        WaitForRenderedBytes(pos, ScriptWaveBytesPerFrame, ringBytes);
        for (std::uint32_t i = 0; i < ScriptWaveBytesPerFrame; i += 2) {
            std::int16_t s;
            std::memcpy(&s, ring + (pos + i) % ringBytes, 2);
            Wave.captured.push_back(s);
        }
    }
    Wave.position.store(pos + ScriptWaveBytesPerFrame, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// Wave output

bool OpenWaveOut()
{
    Wave.open = true;
    ScriptSetWaveClock(ScriptAdvanceWaveOut);
    return true;
}

bool WriteWaveLoop(const void* ring, std::uint32_t bytes, std::uint32_t blockBytes)
{
    // Blocks are found by masking the play position, which wraps at 2^32.
    const bool powerOfTwo = blockBytes != 0 && (blockBytes & (blockBytes - 1)) == 0;
    if (!Wave.open || !ring || bytes == 0 || !powerOfTwo) return false;
    Wave.blockBytes.store(blockBytes);
    Wave.position.store(0);
    Wave.lastGiven.store(0);
    Wave.renderedUpTo.store(0);
    Wave.ringBytes.store(bytes & ~3u); // whole stereo frames
    Wave.ring.store(static_cast<const std::uint8_t*>(ring), std::memory_order_release);
    return true;
}

std::uint32_t WaveOutPosition()
{
    std::uint32_t now = Wave.position.load(std::memory_order_acquire);
    std::uint32_t before = Wave.lastGiven.exchange(now, std::memory_order_acq_rel);
    Wave.renderedUpTo.store(before, std::memory_order_release);
    return now;
}

// The device plays only as frames are presented, on the thread that rewrites.
bool RewriteWaveAhead(void (*rewrite)(std::uint32_t position))
{
    if (!Wave.ring.load(std::memory_order_acquire)) return false;
    rewrite(Wave.position.load(std::memory_order_acquire));
    return false;
}

void ResetWaveOut()
{
    Wave.ring.store(nullptr, std::memory_order_release);
    Wave.ringBytes.store(0);
}

void CloseWaveOut()
{
    ResetWaveOut();
    ScriptSetWaveClock(nullptr);
    Wave.open = false;
}
