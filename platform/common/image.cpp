// image.cpp -- numbered images of 32 bits per pixel, decoded from BMP pictures in memory
//
// The BMP reader (bmp.cpp) does the decoding; this file keeps the numbered store and copies
// rectangles. A picture that finds no memory is not made, like one that does not decode: the
// game runs on with an empty texture. Main thread only.
#include "platform/image.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/common/bmp.h"

namespace {

using Image = DecodedBitmap; // 0x00BBGGRR pixels, row by row from the top

struct ImageStore {
    std::unordered_map<int, Image> images; // element addresses survive rehashing
    bool readingOpen = false;              // between BeginImageRead and EndImageRead
    int readingNumber = 0;                 // the image that phase reads
    const Image* reading = nullptr;        // that image while it exists
};
ImageStore Images;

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
    try {
        Image image;
        if (ReadBmp(static_cast<const std::uint8_t*>(bmp), size, &image))
            Store(number, std::move(image));
    } catch (const std::bad_alloc&) {
        // No memory for the picture: it stays forgotten.
    }
}

// The target becomes a w x h image; the part of the rectangle outside the source stays black.
static void CopyRect(int source, int target, int x, int y, int w, int h)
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

void CopyImageRect(int source, int target, int x, int y, int w, int h)
{
    try {
        CopyRect(source, target, x, y, w, h);
    } catch (const std::bad_alloc&) {
        Forget(target);
    }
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
