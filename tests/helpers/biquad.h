// biquad.h -- one second-order filter section at 48 kHz, for the tests that weigh a sound by
// its spectrum: loudness weighting, band levels
#pragma once

#include <cmath>

struct Biquad {
    double b0, b1, b2, a1, a2; // a0 is 1
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    double Run(double x)
    {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// A Butterworth low-pass or high-pass section (Q 1/sqrt(2)) with its corner at `hz`.
inline Biquad ButterworthSection(double hz, bool highPass)
{
    double w = 2 * 3.14159265358979323846 * hz / 48000, alpha = std::sin(w) / std::sqrt(2.0);
    double c = std::cos(w), a0 = 1 + alpha;
    double edge = (highPass ? 1 + c : 1 - c) / a0;
    return Biquad{edge / 2, highPass ? -edge : edge, edge / 2, -2 * c / a0, (1 - alpha) / a0};
}
