// placement_test.cpp -- the batch's placement against a pixel-grid model of what each drawing
// call lights: drawing the placed layers in order must leave every pixel of the model as drawing
// the calls in the order they came does, whatever the driver chooses where the GL leaves it free.
//
// The model works from the drawing calls themselves, by the GL's rules: a quad lights the pixels
// whose centres lie inside it; a line of width 2 along whole coordinates lights, in each column
// its length crosses, the two rows whose centres lie within 1 of it; a point of size 2 the pixels
// whose centres lie in the 2 x 2 square around it; a line of width 1 through pixel centres the
// pixels whose diamonds it leaves, where rounding may add the pixel behind its start and drop the
// last one; a sprite any of the pixels whose centres lie in its quad (the alpha test decides), by
// either diagonal, and none when its alpha is 0.1 or less. What is left open is decided by a hash
// of the scene, the call and the pixel, the same in both drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/placement.h"
#include "tests/helpers/random_scene.h"

namespace {

std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    std::uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du ^ d * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    return h ^ (h >> 15);
}

// A picture of who drew each pixel last: the call's index + 1, 0 for nobody.
struct Grid {
    int width, height;
    std::vector<std::uint16_t> by;
    Grid(int w, int h) : width(w), height(h), by(std::size_t(w) * std::size_t(h), 0) {}
    void Paint(int x, int y, int who)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            by[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint16_t(who);
    }
    int At(int x, int y) const { return by[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The corners DrawSprite gives the GL for each effect, top-left, top-right, bottom-right,
// bottom-left, with S and C the sine and cosine of the effect angle in single precision.
std::array<Corner, 4> SpriteCorners(const ScenePrimitive& p)
{
    const float S = float(std::sin(p.angle * 0.017453292));
    const float C = float(std::cos(p.angle * 0.017453292));
    const float x = p.sx, y = p.sy, w = p.sw, h = p.sh, x2 = x + w, y2 = y + h;
    switch (p.effect) {
    case 1:
        return {{{x + S, y + 8 * C},
                 {x2 - 8 * C, y - S},
                 {x2 + S, y2 - 8 * C},
                 {x - 8 * S, y2 + 8 * C}}};
    case 2:
        return {{{x + S * w / 2, y}, {x - S * w / 2, y}, {x - S * w / 2, y2}, {x + S * w / 2, y2}}};
    case 3:
        return {{{x, y + S * h / 2}, {x2, y + S * h / 2}, {x2, y - S * h / 2}, {x, y - S * h / 2}}};
    case 4: return {{{x + 50 * C, y}, {x2 + 50 * C, y}, {x2 + 50 * S, y2}, {x + 50 * S, y2}}};
    case 5:
        return {{{x + 20 * S, y + 20 * C},
                 {x2 + 20 * C, y + 20 * C},
                 {x2 + 20 * C, y2 + 20 * S},
                 {x + 20 * S, y2 + 20 * S}}};
    case 6: return {{{x - w / 4, y}, {x2 + w / 4, y}, {x2, y2}, {x, y2}}};
    case 7: return {{{x, y}, {x2, y}, {x2 + w / 4, y2}, {x - w / 4, y2}}};
    case 8: return {{{x + w * S, y}, {x2 + w * C, y}, {x2 + h * C, y2}, {x + h * S, y2}}};
    case 99: { // turned 45 degrees about its centre
        const float cx = x + w / 2, cy = y + h / 2, k = float(std::sqrt(0.5));
        std::array<Corner, 4> out{{{x, y}, {x2, y}, {x2, y2}, {x, y2}}};
        for (Corner& c : out)
            c = {cx + ((c.x - cx) - (c.y - cy)) * k, cy + ((c.x - cx) + (c.y - cy)) * k};
        return out;
    }
    default: return {{{x, y}, {x2, y}, {x2, y2}, {x, y2}}};
    }
}

// Whether (px, py) lies inside the triangle; one without area lights nothing.
bool InTriangle(Corner a, Corner b, Corner c, double px, double py)
{
    auto side = [&](Corner p, Corner q) {
        return (double(q.x) - p.x) * (py - p.y) - (double(q.y) - p.y) * (px - p.x);
    };
    const double ab = side(a, b), bc = side(b, c), ca = side(c, a);
    return (ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0);
}

// Whether (px, py) lies within a 16th of a pixel of the segment from p to q.
bool NearSegment(Corner p, Corner q, double px, double py)
{
    constexpr double Near = 1.0 / 16;
    if (px < std::min(p.x, q.x) - Near || px > std::max(p.x, q.x) + Near ||
        py < std::min(p.y, q.y) - Near || py > std::max(p.y, q.y) + Near)
        return false;
    const double ex = double(q.x) - p.x, ey = double(q.y) - p.y;
    const double dx = px - p.x, dy = py - p.y;
    const double length = ex * ex + ey * ey;
    const double along = length > 0 ? std::clamp((dx * ex + dy * ey) / length, 0.0, 1.0) : 0;
    const double ox = dx - along * ex, oy = dy - along * ey;
    return ox * ox + oy * oy <= Near * Near;
}

// Whether the GL may light the pixel centred on (px, py) for the quad: inside it by either
// diagonal, or so close to a side or diagonal that snapping the corners to the GL's sub-pixel
// grid may bring it in.
bool MayLightQuad(const std::array<Corner, 4>& c, double px, double py)
{
    if (InTriangle(c[0], c[1], c[2], px, py) || InTriangle(c[0], c[2], c[3], px, py) ||
        InTriangle(c[1], c[2], c[3], px, py) || InTriangle(c[0], c[1], c[3], px, py))
        return true;
    for (int i = 0; i < 4; ++i)
        if (NearSegment(c[i], c[(i + 1) % 4], px, py)) return true;
    return NearSegment(c[0], c[2], px, py) || NearSegment(c[1], c[3], px, py);
}

// Calls `light(x, y)` for every pixel the call lights (outside the picture too) in the drawing
// `salt` says; the GL clips a line or point whose vertices leave the picture's edges.
template <typename Light>
void ForEachLit(const ScenePrimitive& p, std::uint32_t salt, int width, int height, Light light)
{
    auto maybe = [&](int x, int y) {
        return Hash(salt, std::uint32_t(x), std::uint32_t(y), 7) & 1;
    };
    // Pixels x0 <= x < x1 of rows y0 <= y < y1 whose centres lie strictly inside (lo, hi).
    auto centresInside = [&](double xlo, double ylo, double xhi, double yhi) {
        for (int y = int(std::floor(ylo)) - 1; y <= int(std::ceil(yhi)); ++y)
            for (int x = int(std::floor(xlo)) - 1; x <= int(std::ceil(xhi)); ++x)
                if (xlo < x + 0.5 && x + 0.5 < xhi && ylo < y + 0.5 && y + 0.5 < yhi) light(x, y);
    };
    switch (p.kind) {
    case SceneKind::Box:
        centresInside(std::min(p.x, p.x + p.w), std::min(p.y, p.y + p.h), std::max(p.x, p.x + p.w),
                      std::max(p.y, p.y + p.h));
        break;
    case SceneKind::WideLine:
        if (p.y < 0 || p.y > height) break;
        centresInside(std::min(p.x, p.x + p.w), p.y - 1, std::max(p.x, p.x + p.w), p.y + 1);
        break;
    case SceneKind::Point:
        if (p.x < 0 || p.x > width || p.y < 0 || p.y > height) break;
        centresInside(p.x - 1, p.y - 1, p.x + 1, p.y + 1);
        break;
    case SceneKind::ThinLine: {
        if (p.y - 0.5 < 0 || p.y - 0.5 > height || p.w == 0) break;
        const int step = p.w > 0 ? 1 : -1;
        // The pixels whose diamonds the line passes through, from the first to the last.
        const int first = p.w > 0 ? p.x : p.x - 1, last = p.w > 0 ? p.x + p.w - 1 : p.x + p.w;
        if (maybe(first - step, p.y - 1)) light(first - step, p.y - 1);
        for (int x = first; x != last; x += step)
            light(x, p.y - 1);
        if (maybe(last, p.y - 1)) light(last, p.y - 1);
        break;
    }
    case SceneKind::Sprite: {
        if (p.a <= 0.1f) break;
        const std::array<Corner, 4> c = SpriteCorners(p);
        const bool finite = std::all_of(
            c.begin(), c.end(), [](Corner k) { return std::isfinite(k.x) && std::isfinite(k.y); });
        // Only near the corners, a little beyond, unless a corner is not a number.
        int x0 = 0, y0 = 0, x1 = width, y1 = height;
        if (finite) {
            auto [xl, xh] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
            auto [yl, yh] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
            x0 = std::max(0, int(std::floor(xl)) - 2);
            x1 = std::min(width, int(std::ceil(xh)) + 2);
            y0 = std::max(0, int(std::floor(yl)) - 2);
            y1 = std::min(height, int(std::ceil(yh)) + 2);
        }
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const bool inside = !finite || MayLightQuad(c, x + 0.5, y + 0.5);
                if (inside && Hash(salt, std::uint32_t(x), std::uint32_t(y), 3) % 4 != 0)
                    light(x, y);
            }
        break;
    }
    }
}

// What the batch is told of a call: the footprint of what it is drawn as.
Footprint FootprintOf(const ScenePrimitive& p)
{
    switch (p.kind) {
    case SceneKind::Box: return BoxFootprint(p.x, p.y, p.x + p.w, p.y + p.h);
    case SceneKind::WideLine: return WideLineFootprint(p.x, p.x + p.w, p.y);
    case SceneKind::ThinLine: return ThinLineFootprint(p.x, p.x + p.w, p.y);
    case SceneKind::Point: return PointFootprint(p.x, p.y);
    case SceneKind::Sprite: break;
    }
    const std::array<Corner, 4> c = SpriteCorners(p);
    return SpriteFootprint(c.data());
}

// The pixels (y * width + x, inside the picture) each call of a scene lights.
using LitPixels = std::vector<std::vector<int>>;

LitPixels LightScene(const std::vector<ScenePrimitive>& scene, std::uint32_t salt, int width,
                     int height)
{
    LitPixels lit(scene.size());
    for (std::size_t i = 0; i < scene.size(); ++i)
        ForEachLit(scene[i], salt + std::uint32_t(i), width, height, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < width && y < height) lit[i].push_back(y * width + x);
        });
    return lit;
}

// The batch's layers as the model draws them: each layer kind by kind, each kind in the order
// its items came, the items dropped since left out.
struct Waiting {
    int id;
    int call;
    bool patch;
    PixelRect pixels; // of a patch
};

// The first pixel, top row first, where the two pictures differ, as text; empty if none.
std::string FirstDifference(const Grid& want, const Grid& got)
{
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (want.At(x, y) != got.At(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is call " +
                       std::to_string(got.At(x, y) - 1) + "'s, in order call " +
                       std::to_string(want.At(x, y) - 1) + "'s";
    return "";
}

// A scene drawn both ways, compared whenever a batch has been drawn whole: at every batch's end
// the layers drawn so far must have left what the calls placed so far, in order, leave.
struct {
    const LitPixels* lit = nullptr;
    Grid* placed = nullptr;
    Grid* inOrder = nullptr;
    std::size_t callsPlaced = 0; // whole, with their patches
    std::size_t callsInOrder = 0;
    bool inPatches = false;
    std::string difference; // the first, with the batch it came at
    std::vector<Waiting> layers[PlacementLayers][PrimitiveKinds];
    long drops = 0, patches = 0, batches = 0;
} Model;

void DrawModelLayers()
{
    Grid& g = *Model.placed;
    for (int layer = 0; layer < LayerCount(); ++layer)
        for (auto& kind : Model.layers[layer]) {
            for (const Waiting& w : kind) {
                // The GL side draws every sprite, as the placement never drops one.
                if (!IsShown(w.id) && &kind != &Model.layers[layer][SpriteKind]) {
                    ++Model.drops;
                    continue;
                }
                if (w.patch) {
                    for (int y = w.pixels.y0; y < w.pixels.y1; ++y)
                        for (int x = w.pixels.x0; x < w.pixels.x1; ++x)
                            g.Paint(x, y, w.call + 1);
                } else {
                    for (int at : (*Model.lit)[std::size_t(w.call)])
                        g.by[std::size_t(at)] = std::uint16_t(w.call + 1);
                }
            }
            kind.clear();
        }
    ++Model.batches;
    ForgetPlacements();
    // Amid a call's patches the picture waits for the rest of them, in the next batch.
    if (Model.inPatches || !Model.difference.empty()) return;
    for (; Model.callsInOrder < Model.callsPlaced; ++Model.callsInOrder)
        for (int at : (*Model.lit)[Model.callsInOrder])
            Model.inOrder->by[std::size_t(at)] = std::uint16_t(Model.callsInOrder + 1);
    Model.difference = FirstDifference(*Model.inOrder, g);
    if (!Model.difference.empty())
        Model.difference += " after " + std::to_string(Model.callsPlaced) + " calls";
}

// The first difference between the scene drawn in its layers and in order, or empty.
std::string DrawBothWays(const std::vector<ScenePrimitive>& scene, const LitPixels& lit, int width,
                         int height)
{
    Grid placed(width, height), inOrder(width, height);
    Model.lit = &lit;
    Model.placed = &placed;
    Model.inOrder = &inOrder;
    Model.callsPlaced = Model.callsInOrder = 0;
    Model.difference.clear();
    for (std::size_t i = 0; i < scene.size(); ++i) {
        const Footprint f = FootprintOf(scene[i]);
        const Placement placement = PlacePrimitive(f);
        Model.layers[placement.layer][f.kind].push_back({placement.id, int(i), false, {}});
        Placement patch;
        PixelRect r;
        Model.inPatches = true;
        while (PlaceNextPatch(&patch, &r)) {
            Model.layers[patch.layer][BoxKind].push_back({patch.id, int(i), true, r});
            ++Model.patches;
        }
        Model.inPatches = false;
        Model.callsPlaced = i + 1;
    }
    if (LayerCount() > 0) DrawModelLayers();
    return Model.difference;
}

TEST(Placement, LayersLeaveEveryPixelAsTheOrderTheCallsCameIn)
{
    SizePlacement(SceneWidth, SceneHeight, DrawModelLayers);
    Model.drops = Model.patches = Model.batches = 0;
    int failures = 0;
    long calls = 0;
    for (std::uint32_t seed = 1; seed <= 100000 && failures < 3; ++seed) {
        const std::vector<ScenePrimitive> scene = RandomScene(seed, SceneWidth, SceneHeight);
        calls += long(scene.size());
        const LitPixels lit = LightScene(scene, seed * 7919u, SceneWidth, SceneHeight);
        const std::string difference = DrawBothWays(scene, lit, SceneWidth, SceneHeight);
        if (difference.empty()) continue;
        ADD_FAILURE() << "scene " << seed << " (" << scene.size() << " calls): " << difference;
        ++failures;
    }
    // The scenes do reach what they are there for: drops, patches and piles taller than a batch.
    std::printf("%ld calls: %ld dropped, %ld patches, %ld batches\n", calls, Model.drops,
                Model.patches, Model.batches);
    EXPECT_GT(Model.drops, calls / 20);
    EXPECT_GT(Model.patches, calls / 20);
    EXPECT_GT(Model.batches, 100000 + 100);
}

// What the placement saves on small piles, where the model only sees that the picture is right:
// the layer the last primitive goes into, its patches, and which items are still drawn.
struct PileCase {
    const char* what;
    std::vector<Footprint> pile;
    int layer;
    std::vector<std::pair<int, PixelRect>> patches; // layer, pixels
    std::vector<bool> shown;                        // of every item, patches included
};

void NoFlush() { ADD_FAILURE() << "a small pile ran out of layers"; }

TEST(Placement, SmallPilesDropPatchAndStayLow)
{
    const PileCase cases[] = {
        {"a box over a box stays in its layer",
         {{BoxKind, {0, 0, 10, 5}}, {BoxKind, {5, 0, 15, 5}}},
         0,
         {},
         {true, true}},
        {"a box covering a box drops it",
         {{BoxKind, {2, 1, 8, 4}}, {BoxKind, {0, 0, 10, 5}}},
         0,
         {},
         {false, true}},
        {"a box over part of a thin line patches that part",
         {{ThinLineKind, {0, 9, 10, 10}}, {BoxKind, {5, 8, 15, 12}}},
         0,
         {{1, {5, 9, 10, 10}}},
         {true, true, true}},
        {"a point covering a thin line drops it",
         {{ThinLineKind, {4, 9, 6, 10}}, {PointKind, {4, 9, 6, 11}}},
         0,
         {},
         {false, true}},
        {"a box beside a thin line leaves it alone",
         {{ThinLineKind, {0, 9, 10, 10}}, {BoxKind, {10, 8, 20, 12}}},
         0,
         {},
         {true, true}},
        {"a point inside a sprite's rows goes above it",
         {{SpriteKind, {0, 0, 20, 20}}, {PointKind, {4, 4, 6, 6}}},
         1,
         {},
         {true, true}},
        {"a box wider than a sprite patches it row by row",
         {{SpriteKind, {5, 0, 15, 20}}, {BoxKind, {0, 4, 20, 7}}},
         0,
         {{1, {5, 4, 15, 5}}, {1, {5, 5, 15, 6}}, {1, {5, 6, 15, 7}}},
         {true, true, true, true, true}},
        {"a sprite covered whole is still drawn, below what covers it",
         {{SpriteKind, {2, 2, 4, 4}}, {BoxKind, {0, 0, 10, 10}}},
         0,
         {{1, {2, 2, 4, 3}}, {1, {2, 3, 4, 4}}},
         {true, true, true, true}},
        {"no patch where the primitive's own layer is above what it overlaps",
         {{ThinLineKind, {0, 9, 10, 10}}, {BoxKind, {5, 8, 15, 12}}, {BoxKind, {8, 9, 12, 10}}},
         1,
         {},
         {true, true, true, true}},
        {"a wide line covering a patch drops it and patches the line again",
         {{ThinLineKind, {0, 9, 10, 10}},
          {BoxKind, {5, 8, 15, 12}},
          {WideLineKind, {4, 9, 12, 11}}},
         0,
         {{1, {4, 9, 10, 10}}},
         {true, true, false, true, true}},
    };
    SizePlacement(SceneWidth, SceneHeight, NoFlush);
    for (const PileCase& c : cases) {
        ForgetPlacements();
        Placement last{};
        std::vector<std::pair<int, PixelRect>> patches;
        for (const Footprint& f : c.pile) {
            last = PlacePrimitive(f);
            patches.clear();
            Placement patch;
            PixelRect r;
            while (PlaceNextPatch(&patch, &r))
                patches.push_back({patch.layer, r});
        }
        EXPECT_EQ(last.layer, c.layer) << c.what;
        ASSERT_EQ(patches.size(), c.patches.size()) << c.what;
        for (std::size_t i = 0; i < patches.size(); ++i) {
            const PixelRect &got = patches[i].second, &want = c.patches[i].second;
            EXPECT_EQ(patches[i].first, c.patches[i].first) << c.what;
            EXPECT_TRUE(got.x0 == want.x0 && got.y0 == want.y0 && got.x1 == want.x1 &&
                        got.y1 == want.y1)
                << c.what << ": patch " << i;
        }
        std::vector<bool> shown;
        for (int id = 0; id <= last.id + int(patches.size()); ++id)
            shown.push_back(IsShown(id));
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

} // namespace
