// waveout.cpp -- the scripted wave output: a device that plays one frame's worth of the ring
// (800 stereo frames, 3200 bytes) each time a frame is presented, and can keep what it played
#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/scripted/script.h"

// ---------------------------------------------------------------------------------------------
// State

static struct {
    bool open = false;
    const std::uint8_t* ring = nullptr; // the looping buffer, nullptr while none is written
    std::uint32_t ringBytes = 0;
    std::atomic<std::uint32_t> position{0}; // bytes played since the loop was written
    bool capture = false;
    std::vector<std::int16_t> captured;
} Wave;

// ---------------------------------------------------------------------------------------------
// Helpers

static void PutLE(std::FILE* f, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

// ---------------------------------------------------------------------------------------------
// Script controls

void ScriptCaptureAudio(bool on) { Wave.capture = on; }
const std::vector<std::int16_t>& ScriptCapturedAudio() { return Wave.captured; }

bool ScriptWriteCapturedWav(const char* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::uint32_t dataBytes = static_cast<std::uint32_t>(Wave.captured.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    PutLE(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutLE(f, 16, 4);
    PutLE(f, 1, 2);          // PCM
    PutLE(f, 2, 2);          // stereo
    PutLE(f, 48000, 4);
    PutLE(f, 48000 * 4, 4);  // bytes a second
    PutLE(f, 4, 2);          // bytes a frame
    PutLE(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    PutLE(f, dataBytes, 4);
    for (std::int16_t s : Wave.captured)
        PutLE(f, static_cast<std::uint16_t>(s), 2);
    return std::fclose(f) == 0;
}

void ScriptAdvanceWaveOut()
{
    if (!Wave.ring || Wave.ringBytes == 0)
        return;
    std::uint32_t pos = Wave.position.load();
    if (Wave.capture) {
        for (std::uint32_t i = 0; i < ScriptWaveBytesPerFrame; i += 2) {
            std::uint32_t at = (pos + i) % Wave.ringBytes;
            std::int16_t s;
            std::memcpy(&s, Wave.ring + at, 2);
            Wave.captured.push_back(s);
        }
    }
    Wave.position.store(pos + ScriptWaveBytesPerFrame);
}

// ---------------------------------------------------------------------------------------------
// Wave output

bool OpenWaveOut()
{
    Wave.open = true;
    return true;
}

bool WriteWaveLoop(const void* ring, std::uint32_t bytes)
{
    if (!Wave.open || !ring || bytes == 0)
        return false;
    Wave.ring = static_cast<const std::uint8_t*>(ring);
    Wave.ringBytes = bytes;
    Wave.position.store(0);
    return true;
}

std::uint32_t WaveOutPosition()
{
    return Wave.position.load();
}

void ResetWaveOut()
{
    Wave.ring = nullptr;
    Wave.ringBytes = 0;
}

void CloseWaveOut()
{
    ResetWaveOut();
    Wave.open = false;
}
