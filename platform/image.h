// image.h -- numbered pictures of 32 bits per pixel, decoded from BMP files
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes a BMP picture (1, 4, 8, 24 or 32 bits per pixel) into image `number`, replacing any image of
// that number. A picture that does not decode, or finds no memory, leaves no image of that
// number (the same for CopyImageRect's target).
void DecodeBitmap(int number, const void* bmp, std::size_t size);
// Copies the w x h rectangle at (x, y) of image `source` into image `target` (replacing it).
void CopyImageRect(int source, int target, int x, int y, int w, int h);
void ReleaseImage(int number);
void ReleaseAllImages();
// Width and height of image `number`; 0 by 0 when there is none.
void QueryImageSize(int number, int* width, int* height);
// Pixel reading: ReadImagePixel gives 0x00BBGGRR, y = 0 is the top row; 0 outside the image.
void BeginImageRead(int number);
std::uint32_t ReadImagePixel(int x, int y);
void EndImageRead();
