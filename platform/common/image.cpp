// image.cpp -- numbered images decoded from BMP pictures (work in progress)
#include "platform/platform.h"

void DecodeBitmap(int, const void*, std::size_t) {}
void CopyImageRect(int, int, int, int, int, int) {}
void ReleaseImage(int) {}
void ReleaseAllImages() {}
void QueryImageSize(int, int* w, int* h) { *w = 0; *h = 0; }
void BeginImageRead(int) {}
std::uint32_t ReadImagePixel(int, int) { return 0; }
void EndImageRead() {}
