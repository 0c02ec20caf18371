// wavefile.cpp -- the header of a WAV file in the wave output's format
#include <cstring>

#include "platform/platform.h"

static std::uint8_t* PutLE(std::uint8_t* p, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        *p++ = static_cast<std::uint8_t>(value >> (8 * i));
    return p;
}

static std::uint8_t* PutTag(std::uint8_t* p, const char* tag)
{
    std::size_t n = std::strlen(tag);
    std::memcpy(p, tag, n);
    return p + n;
}

void MakeWaveFileHeader(std::uint32_t frames, std::uint8_t header[WaveFileHeaderBytes])
{
    constexpr std::uint32_t Rate = 48000, Channels = 2, BytesPerFrame = 4;
    std::uint32_t dataBytes = frames * BytesPerFrame;
    std::uint8_t* p = header;
    p = PutTag(p, "RIFF");
    p = PutLE(p, 36 + dataBytes, 4);
    p = PutTag(p, "WAVEfmt ");
    p = PutLE(p, 16, 4); // fmt chunk size
    p = PutLE(p, 1, 2);  // PCM
    p = PutLE(p, Channels, 2);
    p = PutLE(p, Rate, 4);
    p = PutLE(p, Rate * BytesPerFrame, 4); // bytes a second
    p = PutLE(p, BytesPerFrame, 2);
    p = PutLE(p, 16, 2); // bits a sample
    p = PutTag(p, "data");
    PutLE(p, dataBytes, 4);
}
