// road.cpp -- the road projection: walks 900 steps into the track and back, and hands every
// step to DrawRoadSlice as one horizontal slice of the road, farthest first.
//
// The far walk only advances the walk values; the near walk undoes its updates one by one in
// reverse order and draws a slice at every step. Nothing is stored per step, so a frame costs
// no memory however far the road reaches. Every walk value is a 32-bit float stored back after
// each update, while the arithmetic of one update runs in double precision in the order it is
// written; the slices' rows and centres depend on this to the pixel.
#include <cmath>

#include "game/game.h"

// ---------------------------------------------------------------------------------------------
// Constants

constexpr int WalkSteps = 900;
constexpr double Shrink = double(0.9965f); // the ratio is a single-precision constant
constexpr double CurveDivisor = 100.0;
constexpr double PullDivisor = 330.0;
constexpr double HillDivisor = 12000.0;
constexpr double NearRow = 450.0;
constexpr double CentreColumn = ScreenWidth / 2.0;
constexpr int RowOffset = 150;

// ---------------------------------------------------------------------------------------------
// The walk

void DrawRoad()
{
    const std::int32_t lateralPixels = RoundEven(double(Game.lateral) * 4.0);
    const double lp = double(lateralPixels);
    float offsetX = float(-lp / 800.0);
    float curveAcc = 0.0f;
    float hillAcc = 0.0f;
    float step = 1.0f;
    float scale = 1.0f;
    float rowY = float(NearRow);
    float subPos = float(Game.segmentPos);
    std::int32_t walkSegment = Game.segmentIndex; // the record under the current step

    // Far walk: out to the horizon.
    for (int k = 0; k < WalkSteps; ++k) {
        subPos = float(double(subPos) + 1.0 / double(scale));
        if (subPos > float(SegmentLength)) {
            subPos = float(double(subPos) - double(SegmentLength));
            ++walkSegment;
        }
        const TrackSegment& seg = TrackAt(walkSegment);
        curveAcc = float(double(curveAcc) + double(seg.curve) / CurveDivisor / double(scale));
        offsetX = float(double(offsetX) + double(curveAcc) / CurveDivisor -
                        (double(offsetX) - lp) / PullDivisor);
        hillAcc = float(double(hillAcc) + double(seg.hill) / HillDivisor / double(scale));
        step = float(double(step) * Shrink);
        rowY = float(double(rowY) - double(step) - double(hillAcc));
        scale = float(double(scale) * Shrink);
    }

    // Near walk: back to the car, drawing each step as it is restored. The pull towards the
    // car in the offsetX update is applied again with the opposite sign rather than inverted,
    // which lets the nearest slices drift a few pixels when the car is far off the centre.
    for (int k = WalkSteps - 1; k >= 0; --k) {
        scale = float(double(scale) / Shrink);
        rowY = float(double(rowY) + double(step) + double(hillAcc));
        const std::int32_t row = std::int32_t(std::trunc(rowY));
        step = float(double(step) / Shrink);
        const TrackSegment& seg = TrackAt(walkSegment);
        hillAcc = float(double(hillAcc) - double(seg.hill) / HillDivisor / double(scale));
        offsetX = float(double(offsetX) - double(curveAcc) / CurveDivisor +
                        (double(offsetX) - lp) / PullDivisor);
        curveAcc = float(double(curveAcc) - double(seg.curve) / CurveDivisor / double(scale));
        subPos = float(double(subPos) - 1.0 / double(scale));
        const bool farEnd = subPos < 0.0f;
        if (farEnd) {
            subPos = float(double(subPos) + double(SegmentLength));
            --walkSegment;
        }
        const TrackSegment& shown = TrackAt(walkSegment);
        const float centreX = float(RoundEven(double(offsetX) - lp + CentreColumn));
        DrawRoadSlice({walkSegment, centreX, shown.width / 2, float(row + RowOffset), scale,
                       shown.stripe, shown.marking, k, farEnd, subPos});
        // The far half of the road is drawn while the near half is worked out.
        if (k == WalkSteps / 2) SendDrawing();
    }
    Waiting.count = 0; // cars behind the nearest slice: behind the player, below the screen
}
