// wav_image.h -- builds RIFF WAVE images in memory for test fixtures, whole or chunk by chunk
// (so that tests can also build damaged ones)
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// Appends a little-endian 16- or 32-bit word.
void Put16(Bytes& b, unsigned v);
void Put32(Bytes& b, std::uint32_t v);

// Appends a chunk: its id, the body's length, the body and (when pad) the pad byte of an odd body.
void PutChunk(Bytes& b, const char* id, const Bytes& body, bool pad = true);

// The body of a fmt chunk.
Bytes FormatBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits);

// A RIFF WAVE header around the chunks, with the RIFF length counted from the bytes.
Bytes Riff(const Bytes& chunks);

// A PCM WAV image of interleaved frames: 8-bit samples are given signed and stored unsigned,
// 16-bit ones signed.
Bytes PcmWave(unsigned channels, unsigned bits, std::uint32_t rate,
              const std::vector<int>& samples);
