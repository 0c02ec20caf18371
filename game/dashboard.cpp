// dashboard.cpp -- the race's instruments over the road: progress bar, distance counter and the
// MPH and OIL gauges. Reads the race state, changes nothing.
#include "game/game.h"
#include "platform/text.h"

namespace {

constexpr int DashFont = 1;

// Both gauges share one scale: 0 at the lower left, 150 at the lower right, 270 degrees apart.
// Values beyond the scale are not clamped; the needle just turns on.
constexpr double GaugeSweep = 270.0;
constexpr double GaugeRange = 150.0;

struct Gauge {
    float dialX, dialY; // top-left of the 200 x 200 dial
    const char* label;
    int labelX, labelY;
    int digitsX, digitsY;
    float centreX, centreY; // the needle turns about the dial's centre
};

constexpr Gauge SpeedGauge = {10, 10, "MPH", 70, 80, 50, 170, 110, 110};
constexpr Gauge OilGauge = {590, 10, "OIL", 650, 80, 630, 170, 690, 110};

void DrawGauge(const Gauge& g, float value)
{
    DrawSprite(Textures.dial, g.dialX, g.dialY, 200, 200, 0, 1, 1, 1, 1);
    DrawText(DashFont, g.label, g.labelX, g.labelY, 15, 22);

    char digits[4];
    IntToText(RoundEven(double(value)), 3, '0', digits);
    DrawText(DashFont, digits, g.digitsX, g.digitsY, 25, 22);

    PushMatrix();
    Translate(g.centreX, g.centreY, 0);
    Rotate(float(double(value) * GaugeSweep / GaugeRange));
    DrawSprite(Textures.needle, -80, -80, 160, 160, 0, 1, 1, 1, 1);
    PopMatrix();
}

} // namespace

void DrawDashboard()
{
    DrawBox(250, 20, 300, 20, 0, 0, 0, 1.0f);
    // Multiply first: the fill runs from 0 to the frame's inner width of 296.
    const std::int32_t fill =
        Game.trackLength != 0 ? Game.segmentIndex * 296 / Game.trackLength : 0;
    DrawBox(252, 22, fill, 16, 1.0f, 1.0f, 1.0f, 1.0f);

    char counter[11];
    IntToText(Game.distance, 10, '0', counter);
    DrawText(DashFont, counter, 250, 50, 25, 22);

    DrawGauge(SpeedGauge, Game.speed);
    DrawGauge(OilGauge, Game.oilTemp);
}
