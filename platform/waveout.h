// waveout.h -- the wave output: 48000 Hz, 16-bit, stereo, one looping buffer, and the thread
// that fills it
#pragma once

#include <cstdint>

// Opens the output device. False when there is none.
bool OpenWaveOut();
// Starts playing `bytes` bytes at `ring` round and round, until ResetWaveOut. The ring must stay
// valid and may be rewritten behind the play position, `blockBytes` at a time (a power of two
// that divides `bytes`): a device that plays ahead of real time waits for whole blocks. False on
// failure or when not open.
bool WriteWaveLoop(const void* ring, std::uint32_t bytes, std::uint32_t blockBytes);
// Bytes played since the loop was written (wraps at 2^32). It only moves past bytes the device
// has already taken, so everything behind it may be rewritten.
std::uint32_t WaveOutPosition();
// Calls rewrite(position) while the device takes nothing from the ring, with the position as
// WaveOutPosition gives it: the ring may then be rewritten from that position on as well, for
// what the device is to play next. True when the device plays on by itself (a sound device in
// real time), so that the caller may wait for what it rewrote to be played; false, without
// calling rewrite, when no loop is playing, and false after it on a device that moves only
// when it is driven (the scripted one).
bool RewriteWaveAhead(void (*rewrite)(std::uint32_t position));
// Stops playing; the ring is no longer read.
void ResetWaveOut();
void CloseWaveOut();
// The 44-byte header of a PCM WAV file in the wave output's format (48000 Hz, 16-bit, stereo)
// holding `frames` frames: for the programs that keep what they played or rendered.
constexpr int WaveFileHeaderBytes = 44;
void MakeWaveFileHeader(std::uint32_t frames, std::uint8_t header[WaveFileHeaderBytes]);

// Raises the calling thread to the highest priority granted without special rights.
void RaiseThreadPriority();
