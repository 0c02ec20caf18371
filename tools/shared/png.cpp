// png.cpp -- a small PNG writer: the image data goes into stored (uncompressed) deflate blocks
// inside one zlib stream, so no compression library is needed; and the check for GL to draw with
#include "tools/shared/png.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/scripted/script.h"
#include "platform/window.h"
#include "tools/shared/output.h"

// ---------------------------------------------------------------------------------------------
// Helpers

static std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0)
{
    // The table is built on the first call. Entry n is what remains of byte n after eight shifts
    // through the reflected CRC-32 polynomial, so the loop below can take a whole byte at a step.
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t n = 0; n < 256; n++) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // The closing complement is undone by this one, so passing an earlier result back as crc
    // continues the same checksum over the next bytes.
    crc = ~crc;
    for (std::size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

static std::uint32_t Adler32(const std::vector<std::uint8_t>& data)
{
    // Starting a at 1 makes empty data give 1. Reducing by 65521 at each byte keeps both sums
    // within 16 bits, so they pack without overlapping: the single byte 0x61 gives 0x00620062.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// PNG fields and the zlib checksum are stored high byte first: 800 goes out as 00 00 03 20.
static void PutBE(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

static void PutChunk(std::vector<std::uint8_t>& file, const char* type,
                     const std::vector<std::uint8_t>& body)
{
    // The length counts the body alone, while the CRC covers type and body. start is therefore
    // taken after the length has been written.
    PutBE(file, static_cast<std::uint32_t>(body.size()));
    std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), body.begin(), body.end());
    PutBE(file, Crc32(file.data() + start, file.size() - start));
}

// ---------------------------------------------------------------------------------------------
// Operations

bool WritePng(const char* path, int width, int height, const std::uint8_t* rgba, int* error)
{
    if (width <= 0 || height <= 0 || !rgba) {
        if (error) *error = EINVAL;
        return false;
    }

    // Scanlines: filter byte 0 (none), then RGB.
    std::vector<std::uint8_t> raw;
    // For 800 x 600 this is 600 * 2401 = 1440600 bytes; widening before the multiplication keeps
    // large pictures from overflowing int.
    raw.reserve(static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) * 3 + 1));
    for (int y = 0; y < height; y++) {
        raw.push_back(0);
        const std::uint8_t* p = rgba + static_cast<std::size_t>(y) * width * 4;
        for (int x = 0; x < width; x++, p += 4)
            raw.insert(raw.end(), p, p + 3);
    }

    // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32 of the raw data.
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::size_t done = 0;
    // A stored block's length field has 16 bits, so 1440600 bytes take 22 blocks, the last holding
    // 64365.
    do {
        std::size_t len = raw.size() - done;
        if (len > 65535) len = 65535;
        bool last = done + len == raw.size();
        // Bit 0 marks the final block and the zero type bits mean stored. The rest of the byte is
        // padding.
        z.push_back(last ? 1 : 0);
        // The length goes low byte first, followed by its complement, which decoders check: 64365
        // (0xFB6D) becomes 6D FB 92 04.
        z.push_back(static_cast<std::uint8_t>(len & 0xFF));
        z.push_back(static_cast<std::uint8_t>(len >> 8));
        z.push_back(static_cast<std::uint8_t>(~len & 0xFF));
        z.push_back(static_cast<std::uint8_t>((~len >> 8) & 0xFF));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                 raw.begin() + static_cast<std::ptrdiff_t>(done + len));
        done += len;
    } while (done < raw.size());
    // The checksum covers the scanlines with their filter bytes, but not the block headers.
    PutBE(z, Adler32(raw));

    std::vector<std::uint8_t> header;
    PutBE(header, static_cast<std::uint32_t>(width));
    PutBE(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace

    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR has to come first and IEND last.
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", z);
    PutChunk(file, "IEND", {});

    return WriteWholeFile(path, file.data(), file.size(), error);
}

bool CanDrawPicture(const char* tool)
{
    // Finding this function stands for having a context; an empty failure text falls back to a
    // general reason.
    if (GLFunction("glReadPixels")) return true;
    const std::string& why = ScriptVideoFailure();
    std::fprintf(stderr, "%s: no OpenGL for the picture: %s\n", tool,
                 why.empty() ? "no GL context" : why.c_str());
    return false;
}
