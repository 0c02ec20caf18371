// wavefile.h -- the WAV file format inside platform/: reading a PCM RIFF WAVE image for the sound
// facility (the writing half, MakeWaveFileHeader, is declared in platform/waveout.h)
#pragma once

#include <cstddef>
#include <cstdint>

// The parts of a WAV image that a sound needs.
struct WaveImage {
    int channels = 0;
    int bits = 0;
    int rate = 0;
    const std::uint8_t* samples = nullptr;
    std::size_t bytes = 0; // whole frames only
};

// Parses a PCM RIFF WAVE image (8 or 16 bits, mono or stereo). False when it is not one, or is
// damaged: every length is checked against the bytes that are really there.
bool ParseWave(const void* wav, std::size_t size, WaveImage* out);
// Where a looping sound starts, so that it starts without a click: the first frame at which
// every channel lies within 1/64 of full scale of silence (a zero crossing), or failing that the
// quietest frame of the sound.
std::size_t QuietStartFrame(const WaveImage& image);
