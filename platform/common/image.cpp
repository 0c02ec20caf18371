// image.cpp -- numbered images of 32 bits per pixel, decoded from BMP pictures in memory
//
// SDL's BMP reader does the decoding (palettes, 4/8/24 bits, bottom-up and top-down rows, row
// padding); this file keeps the numbered store, turns every pixel into 0x00BBGGRR and copies
// rectangles. Main thread only.
#include "platform/image.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/little_endian.h"

namespace {

// Largest picture accepted, in pixels: far above anything built in, low enough that a corrupt
// header cannot ask for gigabytes.
constexpr std::size_t MaxImagePixels = std::size_t{1} << 26;
constexpr std::int64_t MaxImageSide = 1 << 15;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00BBGGRR, row by row from the top
};

struct ImageStore {
    std::unordered_map<int, Image> images; // element addresses survive rehashing
    bool readingOpen = false;              // between BeginImageRead and EndImageRead
    int readingNumber = 0;                 // the image that phase reads
    const Image* reading = nullptr;        // that image while it exists
};
ImageStore Images;

// Checks the headers before SDL sees the bytes: SDL allocates the whole surface from the header
// before it reads a row, so a corrupt width or height would otherwise ask for any amount of
// memory. Uncompressed pictures must also hold every row they announce.
bool PlausibleBitmap(const std::uint8_t* b, std::size_t size)
{
    if (size < 14 + 12 || b[0] != 'B' || b[1] != 'M') return false;
    const std::uint32_t pixelOffset = ReadLE32(b + 10);
    const std::uint32_t infoSize = ReadLE32(b + 14);
    std::int64_t width, height;
    int bits;
    std::uint32_t compression = 0;
    if (infoSize == 12) { // the old core header: 16-bit sizes
        width = ReadLE16(b + 18);
        height = ReadLE16(b + 20);
        bits = ReadLE16(b + 24);
    } else {
        if (infoSize < 40 || size < 14 + std::size_t{infoSize}) return false;
        width = static_cast<std::int32_t>(ReadLE32(b + 18));
        height = static_cast<std::int32_t>(ReadLE32(b + 22));
        bits = ReadLE16(b + 28);
        compression = ReadLE32(b + 30);
    }
    if (height < 0) height = -height; // top-down rows
    if (width <= 0 || height <= 0 || width > MaxImageSide || height > MaxImageSide ||
        static_cast<std::size_t>(width * height) > MaxImagePixels)
        return false;
    if (pixelOffset >= size) return false;
    // Plain rows, run lengths (8 and 4 bits) and bit fields; SDL would read anything else
    // (embedded JPEG or PNG, unknown codes) as plain rows of garbage.
    if (compression > 3) return false;
    const bool runLength = compression == 1 || compression == 2;
    if (!runLength) {
        const std::int64_t rowBytes = (width * bits + 31) / 32 * 4;
        if (static_cast<std::int64_t>(size - pixelOffset) < rowBytes * height) return false;
    }
    return true;
}

void Forget(int number)
{
    if (Images.readingNumber == number) Images.reading = nullptr;
    Images.images.erase(number);
}

void Store(int number, Image&& image)
{
    Image& slot = Images.images[number];
    slot = std::move(image);
    if (Images.readingOpen && Images.readingNumber == number) Images.reading = &slot;
}

} // namespace

void DecodeBitmap(int number, const void* bmp, std::size_t size)
{
    Forget(number);
    if (!bmp || !PlausibleBitmap(static_cast<const std::uint8_t*>(bmp), size) ||
        size > static_cast<std::size_t>(INT32_MAX))
        return;
    SDL_RWops* rw = SDL_RWFromConstMem(bmp, static_cast<int>(size));
    if (!rw) return;
    SDL_Surface* decoded = SDL_LoadBMP_RW(rw, 1);
    if (!decoded) return;
    // XBGR8888 as a 32-bit value is 0xXXBBGGRR: red in the low byte, as the store keeps it.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_XBGR8888, 0);
    SDL_FreeSurface(decoded);
    if (!rgb) return;
    Image image;
    image.width = rgb->w;
    image.height = rgb->h;
    image.pixels.resize(static_cast<std::size_t>(rgb->w) * static_cast<std::size_t>(rgb->h));
    if (SDL_LockSurface(rgb) == 0) {
        const auto* base = static_cast<const std::uint8_t*>(rgb->pixels);
        for (int y = 0; y < rgb->h; ++y) {
            std::uint32_t* row = image.pixels.data() + static_cast<std::size_t>(y) * rgb->w;
            std::memcpy(row, base + static_cast<std::size_t>(y) * rgb->pitch,
                        static_cast<std::size_t>(rgb->w) * 4);
            for (int x = 0; x < rgb->w; ++x)
                row[x] &= 0x00FFFFFFu;
        }
        SDL_UnlockSurface(rgb);
        Store(number, std::move(image));
    }
    SDL_FreeSurface(rgb);
}

// The target becomes a w x h image; the part of the rectangle outside the source stays black.
void CopyImageRect(int source, int target, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0 ||
        static_cast<std::size_t>(w) * static_cast<std::size_t>(h) > MaxImagePixels) {
        Forget(target);
        return;
    }
    Image copy;
    copy.width = w;
    copy.height = h;
    copy.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    auto it = Images.images.find(source);
    if (it != Images.images.end()) {
        const Image& from = it->second;
        // Work in 64 bits: x + w may pass INT_MAX.
        const std::int64_t x0 = std::max<std::int64_t>(x, 0);
        const std::int64_t y0 = std::max<std::int64_t>(y, 0);
        const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + w, from.width);
        const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{y} + h, from.height);
        for (std::int64_t sy = y0; sy < y1; ++sy)
            for (std::int64_t sx = x0; sx < x1; ++sx)
                copy.pixels[static_cast<std::size_t>((sy - y) * w + (sx - x))] =
                    from.pixels[static_cast<std::size_t>(sy * from.width + sx)];
    }
    Store(target, std::move(copy)); // source == target is fine: the copy was taken first
}

void ReleaseImage(int number) { Forget(number); }

void ReleaseAllImages()
{
    Images.reading = nullptr; // an open reading phase now reads nothing
    Images.images.clear();
}

void QueryImageSize(int number, int* width, int* height)
{
    auto it = Images.images.find(number);
    const bool found = it != Images.images.end();
    if (width) *width = found ? it->second.width : 0;
    if (height) *height = found ? it->second.height : 0;
}

void BeginImageRead(int number)
{
    auto it = Images.images.find(number);
    Images.readingOpen = true;
    Images.readingNumber = number;
    Images.reading = it != Images.images.end() ? &it->second : nullptr;
}

std::uint32_t ReadImagePixel(int x, int y)
{
    const Image* image = Images.reading;
    if (!image || x < 0 || y < 0 || x >= image->width || y >= image->height) return 0;
    return image->pixels[static_cast<std::size_t>(y) * image->width + x];
}

void EndImageRead()
{
    Images.readingOpen = false;
    Images.reading = nullptr;
}
