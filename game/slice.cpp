// slice.cpp -- one slice of the road: the ground band of its row, the rail points, the road
// surface with its marking lines, and on the farthest slice of a segment that segment's sprites.
//
// Positions across the road are given in track units from the road centre and become screen
// columns as centreX + u * scale; heights above the row become screenY - h * scale. Boxes,
// lines and points take integer pixels, rounded to nearest with ties to even. Everything gets
// darker with distance in steps of ten slices.
#include "game/game.h"

// ---------------------------------------------------------------------------------------------
// Tables

namespace {

struct Colour {
    float r, g, b;
};

// Ground shades by scenery (index 1..3), for stripe non-zero and stripe zero.
constexpr Colour GroundStriped[4] = {
    {0, 0, 0}, {0.129f, 0.25f, 0.0f}, {0.129f, 0.15f, 0.0f}, {0.129f, 0.15f, 0.15f}};
constexpr Colour GroundPlain[4] = {
    {0, 0, 0}, {0.129f, 0.31f, 0.0f}, {0.129f, 0.21f, 0.0f}, {0.129f, 0.21f, 0.15f}};

// Road surface levels (out of 255, before darkening) by Marking and Scenery.
constexpr int SurfaceLevel[4][4][3] = {
    {},
    {{}, {123, 125, 123}, {113, 125, 113}, {123, 125, 123}},
    {{}, {143, 145, 143}, {133, 145, 133}, {143, 145, 143}},
    {{}, {154, 152, 154}, {124, 152, 134}, {154, 152, 154}},
};

enum LineColour { Kerb, Lane };

struct MarkingLine {
    int from, to; // track units from the road centre
    LineColour colour;
};

struct MarkingSet {
    int count;
    MarkingLine lines[4];
};

// Marking lines by Marking and Scenery. The mountain road keeps its kerbs 100 units
// out from the road edge on the ordinary segments.
constexpr MarkingSet StartFinishLines = {2, {{-620, -610, Kerb}, {620, 610, Kerb}}};
constexpr MarkingSet EvenLines = {2, {{-600, -610, Kerb}, {600, 610, Kerb}}};
constexpr MarkingSet EvenMountainLines = {2, {{-700, -720, Kerb}, {700, 720, Kerb}}};
constexpr MarkingSet OddLines = {
    4, {{-200, -210, Lane}, {200, 210, Lane}, {-600, -610, Lane}, {600, 610, Lane}}};
constexpr MarkingSet OddMountainLines = {
    4, {{-200, -210, Lane}, {200, 210, Lane}, {-700, -720, Kerb}, {700, 720, Kerb}}};

constexpr const MarkingSet* Markings[4][4] = {
    {},
    {nullptr, &StartFinishLines, &StartFinishLines, &StartFinishLines},
    {nullptr, &EvenLines, &EvenLines, &EvenMountainLines},
    {nullptr, &OddLines, &OddLines, &OddMountainLines},
};

struct RailPoint {
    int u, height;
    bool red;
};

constexpr RailPoint CountryRails[] = {{800, 40, false}, {-800, 40, false}, {800, 60, true},
                                      {-800, 60, true}, {800, 80, false},  {-800, 80, false}};
constexpr RailPoint MountainRails[] = {{-800, 40, false}, {-800, 80, false}};

constexpr int MountainGroundStart = -900; // track units left of the centre

// ---------------------------------------------------------------------------------------------
// Helpers

int Column(float centreX, float scale, int u)
{
    return RoundEven(double(centreX) + double(u) * double(scale));
}

int Row(float screenY, float scale, int height)
{
    return RoundEven(double(screenY) - double(height) * double(scale));
}

void DrawRails(const RailPoint* points, int count, float centreX, float screenY, float scale,
               float lineShade)
{
    for (int i = 0; i < count; ++i) {
        const RailPoint& p = points[i];
        const float g = p.red ? 0.3f : lineShade;
        DrawPoint(Column(centreX, scale, p.u), Row(screenY, scale, p.height), lineShade, g, g, 1.0f,
                  2.0f);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The slice

void DrawRoadSlice(const RoadSlice& slice)
{
    if (Observers.slice) Observers.slice(slice);
    // A traffic car standing on this slice comes before it: only what lies in front covers it.
    DrawWaitingTrafficCars(slice);

    const float centreX = slice.centreX, screenY = slice.screenY, scale = slice.scale;
    const std::int32_t halfWidth = slice.halfWidth, marking = slice.marking;
    const std::int32_t depthStep = slice.sliceIndex / 10;
    const float lineShade = float(double(250 - depthStep) / 255.0);
    const float spriteShade = float(1.0 - double(slice.sliceIndex) / 1100.0);
    const int y = RoundEven(double(screenY));
    const int scenery = Game.scenery;

    // Ground, then its rail points.
    if (scenery >= CountryRoad && scenery <= Mountain) {
        const Colour& c = slice.stripe != 0 ? GroundStriped[scenery] : GroundPlain[scenery];
        if (scenery == Mountain)
            DrawLine(Column(centreX, scale, MountainGroundStart), y, ScreenWidth, y, c.r, c.g, c.b,
                     1.0f, 2.0f);
        else
            DrawBox(0, y, ScreenWidth, 2, c.r, c.g, c.b, 1.0f);
        if (slice.stripe == 0) {
            if (scenery == CountryRoad)
                DrawRails(CountryRails, 6, centreX, screenY, scale, lineShade);
            else if (scenery == Mountain)
                DrawRails(MountainRails, 2, centreX, screenY, scale, lineShade);
        }
    }

    // Surface and marking lines.
    if (marking >= ZoneMarking && marking <= PlainMarking && scenery >= CountryRoad &&
        scenery <= Mountain) {
        const int* level = SurfaceLevel[marking][scenery];
        DrawLine(Column(centreX, scale, -halfWidth), y, Column(centreX, scale, halfWidth), y,
                 float(double(level[0] - depthStep) / 255.0),
                 float(double(level[1] - depthStep) / 255.0),
                 float(double(level[2] - depthStep) / 255.0), 1.0f, 2.0f);
        const MarkingSet& set = *Markings[marking][scenery];
        for (int i = 0; i < set.count; ++i) {
            const MarkingLine& m = set.lines[i];
            // Kerbs are red, lanes white; both pass alpha 0, which lines ignore.
            const float gb = m.colour == Kerb ? 0.0f : lineShade;
            DrawLine(Column(centreX, scale, m.from), y, Column(centreX, scale, m.to), y, lineShade,
                     gb, gb, 0.0f, 1.0f);
        }
    }

    if (slice.farEnd) DrawRoadsideObjects(slice, spriteShade);
}
