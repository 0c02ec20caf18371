// wav_image.cpp -- RIFF WAVE images in memory for test fixtures
#include "tests/helpers/wav_image.h"

void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v & 255));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 255));
}

void Put32(Bytes& b, std::uint32_t v)
{
    // The low half goes first, so 0x12345678 is appended as 78 56 34 12.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Exactly four characters of id are copied, hence the trailing space in "fmt ". The size field
// counts the body alone: a padded 3-byte body stores 3 but takes up 4 bytes.
void PutChunk(Bytes& b, const char* id, const Bytes& body, bool pad)
{
    b.insert(b.end(), id, id + 4);
    Put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (pad && (body.size() & 1)) b.push_back(0);
}

Bytes FormatBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits)
{
    Bytes f;
    Put16(f, tag);
    Put16(f, channels);
    Put32(f, rate);
    // Bytes per second, then bytes per frame: 2 channels of 16 bits at 44100 Hz give 176400 and 4.
    Put32(f, rate * channels * bits / 8);
    Put16(f, channels * bits / 8);
    Put16(f, bits);
    return f;
}

Bytes Riff(const Bytes& chunks)
{
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes, so it is the four of "WAVE" plus the chunks.
    Put32(b, static_cast<std::uint32_t>(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

Bytes PcmWave(unsigned channels, unsigned bits, std::uint32_t rate, const std::vector<int>& samples)
{
    Bytes data;
    for (int s : samples) {
        // 8-bit WAVE samples are unsigned around 128, so -128 becomes 0 and 0 becomes 128.
        // Otherwise the value is written as 16-bit two's complement, -1 as FF FF.
        if (bits == 8)
            data.push_back(static_cast<std::uint8_t>(s + 128));
        else
            Put16(data, static_cast<unsigned>(s) & 0xFFFF);
    }
    Bytes chunks;
    PutChunk(chunks, "fmt ", FormatBody(1, channels, rate, bits));
    PutChunk(chunks, "data", data);
    return Riff(chunks);
}
