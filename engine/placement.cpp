// placement.cpp -- where each primitive waiting in the batch is drawn, so that drawing the layers
// in order leaves every pixel as drawing the primitives in the order they came would.
//
// Nothing is blended, so the last primitive over a pixel decides it, and primitives that share no
// pixel may be drawn in either order. Each layer is drawn kind by kind in the order of
// PrimitiveKind, each kind in the order its primitives came. A primitive goes into the lowest
// layer that keeps it after everything it overlaps: at or above the layer of what it overlaps of
// its own kind or a kind drawn before it, above the layer of the rest. Where a primitive lighting
// exactly its rectangle overlaps part of something of a later kind, it goes where the rest puts
// it and a patch (that part of it again, as a box) into a layer above; covering all that
// something may light, it drops it instead; lying wholly inside what a sprite may light in a row,
// it goes above the sprite. So the far road, piling its slices up in the same rows, keeps to a
// few layers.
#include "engine/placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

bool Exact(PrimitiveKind kind) { return kind <= PointKind; }

// What a waiting item may light in one row.
struct Span {
    int x0, x1;
    int layer;
    int id;
    PrimitiveKind kind;
};

// A part of the last primitive placed that is drawn again, over columns x0..x1 of a row, in a
// layer at or above `above`.
struct Patch {
    int row, x0, x1, above;
};

struct {
    int width = 0;
    int height = 0;
    void (*drawPending)() = nullptr;
    int layerCount = 0;
    std::vector<PixelRect> items; // what each waiting item may light, clipped to the picture
    std::vector<char> shown;      // of each item
    std::vector<int> covered;     // the items the primitive being placed covers whole
    std::vector<Patch> patches;   // of the last primitive placed
    std::size_t nextPatch = 0;
    std::vector<std::vector<Span>> rows; // the spans of each row of the picture
    std::vector<int> rowsUsed;           // the rows that may hold spans, each once
    std::vector<char> rowUsed;
} Placing;

int NewItem(const PixelRect& pixels)
{
    Placing.items.push_back(pixels);
    Placing.shown.push_back(true);
    return int(Placing.items.size()) - 1;
}

[[gnu::always_inline]] inline void RecordSpan(int y, const Span& span)
{
    if (!Placing.rowUsed[y]) Placing.rowsUsed.push_back(y);
    Placing.rowUsed[y] = true;
    Placing.rows[y].push_back(span);
}

// The layer a primitive of `kind` over `r` (inside the picture) goes into, dropping what it
// covers whole (listed in Placing.covered); in Placing.patches the parts of it that what it
// partly overlaps needs again.
int LayerFor(PrimitiveKind kind, const PixelRect& r)
{
    int layer = 0;
    for (int y = r.y0; y < r.y1; ++y) {
        // Dropped items leave the row on the way, keeping the crowded rows' lists short.
        std::vector<Span>& row = Placing.rows[y];
        std::size_t kept = 0;
        for (const Span s : row) {
            if (!Placing.shown[s.id]) continue;
            row[kept++] = s;
            if (s.x1 <= r.x0 || s.x0 >= r.x1) continue;
            const PixelRect& item = Placing.items[s.id];
            if (Exact(kind) && s.kind != SpriteKind && item.x0 >= r.x0 && item.x1 <= r.x1 &&
                item.y0 >= r.y0 && item.y1 <= r.y1) {
                Placing.shown[s.id] = false;
                Placing.covered.push_back(s.id);
            } else if (s.kind <= kind)
                layer = std::max(layer, s.layer);
            else if (Exact(kind) && !(s.kind == SpriteKind && s.x0 <= r.x0 && s.x1 >= r.x1))
                Placing.patches.push_back(
                    {y, std::max(r.x0, s.x0), std::min(r.x1, s.x1), s.layer + 1});
            else
                layer = std::max(layer, s.layer + 1);
        }
        row.resize(kept);
    }
    // A patch below the primitive itself would only draw the same pixels again.
    std::erase_if(Placing.patches, [&](const Patch& p) { return p.above <= layer; });
    return layer;
}

// `layer`, where there is room for it; when there are no layers left, what is waiting is drawn
// and the item starts the next batch in layer 0.
int MakeRoom(int layer)
{
    if (layer >= PlacementLayers) {
        Placing.drawPending();
        layer = 0;
    }
    Placing.layerCount = std::max(Placing.layerCount, layer + 1);
    return layer;
}

// The whole pixels from the one holding `low` up to the one holding `high`, kept inside 0..limit.
void PixelRange(float low, float high, int limit, int* from, int* to)
{
    *from = int(std::clamp(std::floor(low), 0.0f, float(limit)));
    *to = int(std::clamp(std::ceil(high), 0.0f, float(limit)));
}

} // namespace

Footprint BoxFootprint(int x0, int y0, int x1, int y1)
{
    if (std::abs(y1 - y0) == 2) return WideLineFootprint(x0, x1, (y0 + y1) / 2);
    return {BoxKind, {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)}};
}

Footprint WideLineFootprint(int x1, int x2, int y)
{
    return {WideLineKind, {std::min(x1, x2), y - 1, std::max(x1, x2), y + 1}};
}

Footprint PointFootprint(int x, int y) { return {PointKind, {x - 1, y - 1, x + 1, y + 1}}; }

Footprint ThinLineFootprint(int x1, int x2, int y)
{
    return {ThinLineKind, {x1 <= x2 ? x1 - 1 : x2, y - 1, x1 <= x2 ? x2 : x1 + 1, y}};
}

Footprint SpriteFootprint(const Corner corners[4])
{
    PixelRect r{0, 0, Placing.width, Placing.height};
    if (std::all_of(corners, corners + 4,
                    [](Corner c) { return std::isfinite(c.x) && std::isfinite(c.y); })) {
        const auto [xLow, xHigh] =
            std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const auto [yLow, yHigh] =
            std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        PixelRange(xLow, xHigh, Placing.width, &r.x0, &r.x1);
        PixelRange(yLow, yHigh, Placing.height, &r.y0, &r.y1);
    }
    return {SpriteKind, r};
}

void SizePlacement(int width, int height, void (*drawPending)())
{
    ForgetPlacements();
    Placing.width = std::max(width, 0);
    Placing.height = std::max(height, 0);
    Placing.drawPending = drawPending;
    Placing.rows.assign(std::size_t(Placing.height), {});
    Placing.rowUsed.assign(std::size_t(Placing.height), false);
    Placing.patches.clear();
    Placing.nextPatch = 0;
}

Placement PlacePrimitive(Footprint footprint)
{
    PixelRect r = footprint.pixels;
    r.x0 = std::max(r.x0, 0);
    r.x1 = std::min(r.x1, Placing.width);
    r.y0 = std::max(r.y0, 0);
    r.y1 = std::min(r.y1, Placing.height);
    const bool visible = r.x0 < r.x1 && r.y0 < r.y1;
    Placing.covered.clear();
    Placing.patches.clear();
    Placing.nextPatch = 0;
    const int placed = visible ? LayerFor(footprint.kind, r) : 0;
    // With no layer left, what is waiting is drawn first, the primitive's drops undone and its
    // patches left out: every batch drawn leaves the picture as the primitives in it drawn in order would.
    // Should a patch find no layer left, the same happens, and the patch, after the primitive and
    // what it overlaps, is still right.
    if (placed >= PlacementLayers)
        for (int id : Placing.covered)
            Placing.shown[std::size_t(id)] = true;
    const int layer = MakeRoom(placed);
    if (layer != placed) Placing.patches.clear();
    const int id = NewItem(r);
    if (visible)
        for (int y = r.y0; y < r.y1; ++y)
            RecordSpan(y, {r.x0, r.x1, layer, id, footprint.kind});
    return {id, layer};
}

bool PlaceNextPatch(Placement* patch, PixelRect* pixels)
{
    if (Placing.nextPatch >= Placing.patches.size()) return false;
    const Patch p = Placing.patches[Placing.nextPatch++];
    // Above the item it is for, which puts it above everything else it overlaps: above all that
    // it overlaps of the primitive's own kind or a kind drawn before, for the primitive is; and
    // where it overlaps another item of a later kind, that item has a patch of its own above it.
    const int layer = MakeRoom(p.above);
    *pixels = {p.x0, p.row, p.x1, p.row + 1};
    const int id = NewItem(*pixels);
    RecordSpan(p.row, {p.x0, p.x1, layer, id, BoxKind});
    *patch = {id, layer};
    return true;
}

bool IsShown(int id) { return Placing.shown[std::size_t(id)] != 0; }

int LayerCount() { return Placing.layerCount; }

void ForgetPlacements()
{
    Placing.layerCount = 0;
    Placing.items.clear();
    Placing.shown.clear();
    for (int y : Placing.rowsUsed) {
        Placing.rows[std::size_t(y)].clear();
        Placing.rowUsed[std::size_t(y)] = false;
    }
    Placing.rowsUsed.clear();
}
