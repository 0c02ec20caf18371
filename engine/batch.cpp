// batch.cpp -- the untextured geometry waiting to be drawn: boxes, 2-pixel lines and points as
// pixel rectangles, 1-pixel lines as lines, handed to the GL in a few draws instead of one
// begin/end pair each, with every pixel as the pairs would have left it.
//
// A horizontal 2-pixel line, a 2-pixel point and a box with whole corners each cover a rectangle
// of whole pixels, which a quad with those corners covers exactly. A 1-pixel line passes through
// pixel centres, and whether the pixel just before its start lights turns on rounding inside the
// driver: it stays a line, which lights nothing outside its own row, that pixel and the pixels up
// to its end. Nothing is blended, so the last primitive over a pixel decides it, and primitives
// that share no pixel may be drawn in either order.
#include "engine/batch.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "engine/engine.h"

namespace {

struct Vertex {
    float x, y;
    float r, g, b, a;
};

// What a pending primitive may light in one row: columns x0 <= x < x1.
struct Span {
    int x0, x1;
    int layer;
    int id; // 0 for a quad; for a line or a patch 1 + its index in Batch.shown
    bool line;
};

// Pending primitives are drawn layer by layer, each layer's quads before its lines. A primitive
// goes into the lowest layer that keeps it after everything it overlaps: a quad at or above the
// layer of each quad it overlaps, a line at or above the layer of everything it overlaps. Where a
// quad overlaps part of what a line may light, the quad goes where the rest puts it and a patch
// (that part of the quad again) into a layer above the line's; a quad covering all that a line
// or a patch may light drops it instead. So a quad's layer follows only the quads under it, and
// the layers stay few however many primitives pile up in the same rows.
constexpr int MaxLayers = 64;
constexpr int MaxRows = 4096;

struct Layer {
    std::vector<Vertex> quads; // four corners each
    std::vector<int> quadIds;  // of each quad: 0, or for a patch 1 + its index in Batch.shown
    std::vector<Vertex> lines; // two ends each
    std::vector<int> lineIds;  // 1 + the index in Batch.shown of each line
};

struct Patch {
    int row, x0, x1, above;
};

struct {
    Layer layers[MaxLayers];
    int layerCount = 0;
    std::vector<bool> shown; // of lines and patches: false once a later quad covers them whole
    std::vector<Patch> patches;
    std::vector<Span> rows[MaxRows];
    std::vector<int> rowsUsed;
    std::vector<Vertex> shownVertices;
    float colourLeft[4] = {0, 0, 0, 0}; // the current colour the drawn primitives leave behind
    bool plainTransform[64] = {true};   // by model-view stack depth: the matrix is the identity
    int depth = 0;
    bool thinWidthSet = false; // the GL line width is 1, not the default
} Batch;

bool Plain() { return Batch.plainTransform[Batch.depth]; }

void Append(std::vector<Vertex>& to, float x, float y, const float rgba[4])
{
    to.push_back({x, y, rgba[0], rgba[1], rgba[2], rgba[3]});
}

void DrawArray(GLenum mode, const std::vector<Vertex>& v)
{
    if (v.empty()) return;
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), &v[0].r);
    glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
}

int RowLimit() { return std::min(Engine.displayHeight, MaxRows); }

void Remember(int y, const Span& span)
{
    if (Batch.rows[y].empty()) Batch.rowsUsed.push_back(y);
    Batch.rows[y].push_back(span);
}

// The layer a quad over columns x0..x1 and rows y0..y1 (exclusive ends, inside the picture)
// goes into, and in Batch.patches the parts of it that lines it partly overlaps need again.
int QuadLayer(int x0, int y0, int x1, int y1)
{
    int layer = 0;
    Batch.patches.clear();
    for (int y = y0; y < y1; ++y)
        for (const Span& s : Batch.rows[y]) {
            if (s.x1 <= x0 || s.x0 >= x1 || (s.id && !Batch.shown[s.id - 1])) continue;
            if (s.id && s.x0 >= x0 && s.x1 <= x1)
                Batch.shown[s.id - 1] = false;
            else if (s.line)
                Batch.patches.push_back({y, std::max(x0, s.x0), std::min(x1, s.x1), s.layer + 1});
            else
                layer = std::max(layer, s.layer);
        }
    return layer;
}

// The layer of a line (line true) or a patch over columns x0..x1 of a row: above every line that
// a patch overlaps, at or above everything else.
int RowLayer(int row, int x0, int x1, bool line)
{
    int layer = 0;
    for (const Span& s : Batch.rows[row])
        if (s.x1 > x0 && s.x0 < x1 && (!s.id || Batch.shown[s.id - 1]))
            layer = std::max(layer, s.layer + (s.line && !line ? 1 : 0));
    return layer;
}

void AddQuad(int layer, int id, float x0, float y0, float x1, float y1, const float rgba[4])
{
    Layer& l = Batch.layers[layer];
    Append(l.quads, x0, y0, rgba);
    Append(l.quads, x1, y0, rgba);
    Append(l.quads, x1, y1, rgba);
    Append(l.quads, x0, y1, rgba);
    l.quadIds.push_back(id);
}

// Makes room for a primitive in `layer`: when there are no layers left, what is pending is
// drawn and the primitive starts the next batch in layer 0.
int Open(int layer)
{
    if (layer >= MaxLayers) {
        FlushDrawing();
        layer = 0;
    }
    Batch.layerCount = std::max(Batch.layerCount, layer + 1);
    return layer;
}

} // namespace

bool BatchTakes() { return Plain(); }

void BatchQuad(int x0, int y0, int x1, int y1, const float rgba[4], const float left[4])
{
    const int cx0 = std::max(std::min(x0, x1), 0);
    const int cx1 = std::min(std::max(x0, x1), Engine.displayWidth);
    const int cy0 = std::max(std::min(y0, y1), 0);
    const int cy1 = std::min(std::max(y0, y1), RowLimit());
    const bool visible = cx0 < cx1 && cy0 < cy1;
    // Should a patch find no layer left, what is pending is drawn first, and the patch, after
    // the quad and the line, is still right.
    const int layer = Open(visible ? QuadLayer(cx0, cy0, cx1, cy1) : 0);
    if (visible)
        for (int y = cy0; y < cy1; ++y) {
            // What the quad covers whole matters no more: whatever overlaps it later overlaps
            // the quad too, in a layer as high. Keeping the crowded rows' lists short.
            std::vector<Span>& row = Batch.rows[y];
            std::erase_if(row, [&](const Span& s) {
                return (s.id && !Batch.shown[s.id - 1]) ||
                       (!s.id && s.x0 >= cx0 && s.x1 <= cx1 && s.layer <= layer);
            });
            Remember(y, {cx0, cx1, layer, 0, false});
        }
    // The corners in the order DrawBox has always given them.
    AddQuad(layer, 0, float(x0), float(y0), float(x1), float(y1), rgba);
    if (visible)
        for (const Patch& p : Batch.patches) {
            const int above = Open(std::max(p.above, RowLayer(p.row, p.x0, p.x1, false)));
            Batch.shown.push_back(true);
            const int id = int(Batch.shown.size());
            Remember(p.row, {p.x0, p.x1, above, id, false});
            AddQuad(above, id, float(p.x0), float(p.row), float(p.x1), float(p.row + 1), rgba);
        }
    std::copy(left, left + 4, Batch.colourLeft);
}

void BatchThinLine(int x1, int x2, int y, const float rgba[4], const float left[4])
{
    const int row = y - 1;
    // The pixel before its start may or may not light, its end pixel never does.
    const int x0 = std::max(x1 <= x2 ? x1 - 1 : x2, 0);
    const int xe = std::min(x1 <= x2 ? x2 : x1 + 1, Engine.displayWidth);
    const bool visible = row >= 0 && row < RowLimit() && x0 < xe;
    const int layer = Open(visible ? RowLayer(row, x0, xe, true) : 0);
    Batch.shown.push_back(true);
    const int id = int(Batch.shown.size());
    if (visible) Remember(row, {x0, xe, layer, id, true});
    Layer& l = Batch.layers[layer];
    const float fy = float(y) - 0.5f;
    Append(l.lines, float(x1), fy, rgba);
    Append(l.lines, float(x2), fy, rgba);
    l.lineIds.push_back(id);
    std::copy(left, left + 4, Batch.colourLeft);
}

// The vertices of `from` whose primitive (of `per` vertices) is shown, in Batch.shownVertices.
const std::vector<Vertex>& Shown(const std::vector<Vertex>& from, const std::vector<int>& ids,
                                 std::size_t per)
{
    Batch.shownVertices.clear();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == 0 || Batch.shown[ids[i] - 1])
            Batch.shownVertices.insert(Batch.shownVertices.end(), from.begin() + per * i,
                                       from.begin() + per * (i + 1));
    return Batch.shownVertices;
}

void FlushDrawing()
{
    if (Batch.layerCount == 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int k = 0; k < Batch.layerCount; ++k) {
        Layer& l = Batch.layers[k];
        DrawArray(GL_QUADS, Shown(l.quads, l.quadIds, 4));
        const std::vector<Vertex>& lines = Shown(l.lines, l.lineIds, 2);
        if (!lines.empty()) {
            // The GL line width stays 1 until something else needs another: changing it costs
            // the driver more than the draw.
            if (!Batch.thinWidthSet) glLineWidth(1.0f);
            Batch.thinWidthSet = true;
            DrawArray(GL_LINES, lines);
        }
        l.quads.clear();
        l.quadIds.clear();
        l.lines.clear();
        l.lineIds.clear();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(Batch.colourLeft);
    Batch.layerCount = 0;
    Batch.shown.clear();
    for (int y : Batch.rowsUsed)
        Batch.rows[y].clear();
    Batch.rowsUsed.clear();
}

void RestoreLineWidth()
{
    FlushDrawing();
    if (Batch.thinWidthSet) glLineWidth(Engine.defaultLineWidth);
    Batch.thinWidthSet = false;
}

void TransformPushed()
{
    if (Batch.depth + 1 < int(std::size(Batch.plainTransform))) {
        Batch.plainTransform[Batch.depth + 1] = Batch.plainTransform[Batch.depth];
        ++Batch.depth;
    }
}

void TransformPopped()
{
    if (Batch.depth > 0) --Batch.depth;
}

void TransformChanged(bool identity) { Batch.plainTransform[Batch.depth] = identity; }
