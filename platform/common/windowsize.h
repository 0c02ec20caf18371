// windowsize.h -- the captioned window's size on a screen too small for it, alike on every back end
#pragma once

#include <algorithm>

// The smallest client area the user may resize the window to.
constexpr int MinimumWidth = 160;
constexpr int MinimumHeight = 120;

// The client area of a width x height window on a screen whose usable area is usableW x usableH:
// as asked where it fits (or the usable area is unknown), otherwise shrunk to fit in the
// picture's proportions.
inline void FitToUsable(int width, int height, int usableW, int usableH, int* w, int* h)
{
    *w = width;
    *h = height;
    if (usableW <= 0 || usableH <= 0 || (usableW >= width && usableH >= height)) return;
    double scale =
        std::min(static_cast<double>(usableW) / width, static_cast<double>(usableH) / height);
    *w = std::max(MinimumWidth, static_cast<int>(width * scale));
    *h = std::max(MinimumHeight, static_cast<int>(height * scale));
}
