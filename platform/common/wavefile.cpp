// wavefile.cpp -- the WAV file format: reading PCM images for the sound facility and writing
// the header of a file in the wave output's format
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/common/wavefile.h"
#include "platform/little_endian.h"
#include "platform/waveout.h"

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

// Parses a PCM RIFF WAVE image: the RIFF header, then the chunks walked one by one for "fmt "
// and "data". Every length is checked against the bytes that are really there before it is
// used, so a damaged or hostile image is refused rather than read past its end.
bool ParseWave(const void* wav, std::size_t size, WaveImage* out)
{
    if (!wav || size < 12) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(wav);
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) return false;
    // The RIFF length bounds the chunks; a length that claims more than the image holds is cut
    // down to the image (a short RIFF length is honoured: what lies behind it is not the file).
    std::size_t end = size;
    std::uint64_t riffEnd = static_cast<std::uint64_t>(ReadLE32(bytes + 4)) + 8;
    if (riffEnd < end) end = static_cast<std::size_t>(riffEnd);

    bool haveFormat = false;
    bool haveData = false;
    std::size_t pos = 12;
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        const std::uint8_t* chunk = bytes + pos;
        std::uint64_t length = ReadLE32(chunk + 4);
        std::size_t body = pos + 8;
        if (length > end - body) return false; // a chunk that runs past the end of the image
        if (std::memcmp(chunk, "fmt ", 4) == 0 && !haveFormat) {
            if (length < 16) return false;
            const std::uint8_t* f = bytes + body;
            std::uint16_t tag = ReadLE16(f);
            std::uint16_t channels = ReadLE16(f + 2);
            std::uint32_t rate = ReadLE32(f + 4);
            std::uint16_t align = ReadLE16(f + 12);
            std::uint16_t bits = ReadLE16(f + 14);
            if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return false;
            if (rate == 0 || rate > 1000000 || align != channels * bits / 8) return false;
            out->channels = channels;
            out->bits = bits;
            out->rate = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && !haveData) {
            out->samples = bytes + body;
            out->bytes = static_cast<std::size_t>(length);
            haveData = true;
        }
        // Chunks are padded to an even length.
        std::uint64_t next = body + length + (length & 1);
        if (next > end) break;
        pos = static_cast<std::size_t>(next);
    }
    if (!haveFormat || !haveData) return false;
    std::size_t frame = static_cast<std::size_t>(out->channels * out->bits / 8);
    out->bytes -= out->bytes % frame;
    return out->bytes > 0;
}

std::size_t QuietStartFrame(const WaveImage& image)
{
    const int width = image.bits / 8;
    const int frameBytes = image.channels * width;
    if (frameBytes <= 0) return 0;
    const std::size_t frames = image.bytes / static_cast<std::size_t>(frameBytes);
    constexpr int Quiet = 32768 / 64;
    std::size_t quietest = 0;
    int least = 65536;
    for (std::size_t f = 0; f < frames; ++f) {
        // The loudest channel of the frame, on the 16-bit scale (8-bit samples are unsigned).
        int loudest = 0;
        for (int c = 0; c < image.channels; ++c) {
            const std::uint8_t* s = image.samples + f * frameBytes + c * width;
            const int v = width == 1 ? (s[0] - 128) * 256 : static_cast<std::int16_t>(ReadLE16(s));
            loudest = std::max(loudest, std::abs(v));
        }
        if (loudest <= Quiet) return f;
        if (loudest < least) {
            least = loudest;
            quietest = f;
        }
    }
    return quietest;
}
