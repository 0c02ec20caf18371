// batch.cpp -- the sprites and untextured geometry waiting to be drawn, handed to the GL in a few
// draws instead of one begin/end pair each, with every pixel as the pairs would have left it.
//
// A box with whole corners, a horizontal 2-pixel line and a 2-pixel point each light exactly a
// rectangle of whole pixels. A 1-pixel line passes through pixel centres, and whether the pixel
// just before its start lights turns on rounding inside the driver: it lights nothing outside its
// own row, that pixel and the pixels up to its end. A sprite lights at most the pixels whose
// centres lie inside the rectangle around its corners, and only some of those (the alpha test
// lets what is under it show through). Nothing is blended, so the last primitive over a pixel
// decides it, and primitives that share no pixel may be drawn in either order.
//
// Each primitive is still drawn as what it is (a point costs the driver a quarter of a quad), and
// each sprite keeps a draw of its own: the driver may fill a quad drawn alone differently, by one
// level here and there, from the same quad drawn among others.
#include "engine/batch.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"

namespace {

struct Vertex {
    float x, y;
    float r, g, b, a;
};

struct TexturedVertex {
    float x, y;
    float s, t;
    float r, g, b, a;
};

// The kinds of primitive, in the order a layer draws them. Boxes, wide lines and points light
// exactly their rectangles; patches (parts of those drawn again, see below) are boxes.
enum Kind : unsigned char { Box, Wide, Point, Thin, Sprite };
constexpr int UntexturedKinds = Sprite;
constexpr int VerticesOf[UntexturedKinds] = {4, 2, 1, 2};
constexpr GLenum ModeOf[UntexturedKinds] = {GL_QUADS, GL_LINES, GL_POINTS, GL_LINES};

bool Exact(Kind kind) { return kind <= Point; }

// A pending primitive: the pixels it may light, columns x0 <= x < x1 of rows y0 <= y < y1.
struct Item {
    int x0, y0, x1, y1;
};

// What a pending primitive may light in one row.
struct Span {
    int x0, x1;
    int layer;
    int id; // its index in Batch.items
    Kind kind;
};

// Pending primitives are drawn layer by layer, each layer kind by kind in the order of Kind, each
// kind in the order the primitives came. A primitive goes into the lowest layer that keeps it
// after everything it overlaps: at or above the layer of what it overlaps of its own kind or a
// kind drawn before it, above the layer of the rest. Where a primitive lighting exactly its
// rectangle overlaps part of something of a later kind, it goes where the rest puts it and a
// patch (that part of it again, as a box) into a layer above; covering all that something may
// light, it drops it instead; lying wholly inside what a sprite may light in a row, it goes above
// the sprite. So the far road, piling its slices up in the same rows, keeps to a few layers.
constexpr int MaxLayers = 64;
constexpr int MaxRows = 4096;

struct Layer {
    std::vector<Vertex> vertices[UntexturedKinds]; // by kind: VerticesOf[kind] for each primitive
    std::vector<int> ids[UntexturedKinds];         // by kind: of each primitive
    std::vector<TexturedVertex> sprites;           // four corners each
    std::vector<GLuint> spriteTextures;            // of each sprite
};

struct Patch {
    int row, x0, x1, above;
};

struct {
    Layer layers[MaxLayers];
    int layerCount = 0;
    std::vector<Item> items;
    // Of each item: false once a later primitive lighting exactly its rectangle covers it whole.
    std::vector<char> shown;
    std::vector<Patch> patches;
    std::vector<Span> rows[MaxRows];
    std::vector<int> rowsUsed; // the rows that may hold spans, each once
    bool rowUsed[MaxRows] = {};
    std::vector<Vertex> shownVertices;
    float colourLeft[4] = {0, 0, 0, 0}; // the current colour the drawn primitives leave behind
    bool plainTransform[64] = {true};   // by model-view stack depth: the matrix is the identity
    int depth = 0;
    // The GL line width and point size the batch has set, or 0 where others may have set them.
    float lineWidth = 0;
    float pointSize = 0;
} Batch;

bool Plain() { return Batch.plainTransform[Batch.depth]; }

bool Overlap(const Span& s, int x0, int x1) { return s.x1 > x0 && s.x0 < x1 && Batch.shown[s.id]; }

int NewItem(int x0, int y0, int x1, int y1)
{
    Batch.items.push_back({x0, y0, x1, y1});
    Batch.shown.push_back(true);
    return int(Batch.items.size()) - 1;
}

int RowLimit() { return std::min(Engine.displayHeight, MaxRows); }

void Remember(int y, const Span& span)
{
    if (!Batch.rowUsed[y]) Batch.rowsUsed.push_back(y);
    Batch.rowUsed[y] = true;
    Batch.rows[y].push_back(span);
}

// The layer a primitive of `kind` over columns x0..x1 and rows y0..y1 (exclusive ends, inside
// the picture) goes into, and in Batch.patches the parts of it that what it partly overlaps
// needs again.
int Place(Kind kind, int x0, int y0, int x1, int y1)
{
    int layer = 0;
    for (int y = y0; y < y1; ++y) {
        // Dropped primitives leave the row on the way, keeping the crowded rows' lists short.
        std::vector<Span>& row = Batch.rows[y];
        std::size_t kept = 0;
        for (const Span s : row) {
            if (!Batch.shown[s.id]) continue;
            row[kept++] = s;
            if (s.x1 <= x0 || s.x0 >= x1) continue;
            const Item& item = Batch.items[s.id];
            if (Exact(kind) && s.kind != Sprite && item.x0 >= x0 && item.x1 <= x1 &&
                item.y0 >= y0 && item.y1 <= y1)
                Batch.shown[s.id] = false;
            else if (s.kind <= kind)
                layer = std::max(layer, s.layer);
            else if (Exact(kind) && !(s.kind == Sprite && s.x0 <= x0 && s.x1 >= x1))
                Batch.patches.push_back({y, std::max(x0, s.x0), std::min(x1, s.x1), s.layer + 1});
            else
                layer = std::max(layer, s.layer + 1);
        }
        row.resize(kept);
    }
    // A patch below the primitive itself would only draw the same pixels again.
    std::erase_if(Batch.patches, [&](const Patch& p) { return p.above <= layer; });
    return layer;
}

// The layer of a patch over columns x0..x1 of a row: at or above every box it overlaps, above
// everything else.
int PatchLayer(int row, int x0, int x1)
{
    int layer = 0;
    for (const Span& s : Batch.rows[row])
        if (Overlap(s, x0, x1)) layer = std::max(layer, s.layer + (s.kind == Box ? 0 : 1));
    return layer;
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

// A new pending primitive of `kind` that may light columns x0..x1 of rows y0..y1 (clipped to
// the picture here): remembered in the rows it lights, its layer returned. Patches it needs are
// added after it.
int Add(Kind kind, int x0, int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, Engine.displayWidth);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, RowLimit());
    const bool visible = x0 < x1 && y0 < y1;
    Batch.patches.clear();
    const int placed = visible ? Place(kind, x0, y0, x1, y1) : 0;
    // With no layer left, what is pending is drawn first and needs no patches. Should a patch
    // find no layer left, the same happens, and the patch, after the primitive and what it
    // overlaps, is still right.
    const int layer = Open(placed);
    if (layer != placed) Batch.patches.clear();
    const int id = NewItem(x0, y0, x1, y1);
    if (!visible) return layer;
    for (int y = y0; y < y1; ++y)
        Remember(y, {x0, x1, layer, id, kind});
    return layer;
}

void Append(Kind kind, int layer, float x, float y, const float rgba[4])
{
    Batch.layers[layer].vertices[kind].push_back({x, y, rgba[0], rgba[1], rgba[2], rgba[3]});
}

void AppendBox(int layer, float x0, float y0, float x1, float y1, const float rgba[4])
{
    Append(Box, layer, x0, y0, rgba);
    Append(Box, layer, x1, y0, rgba);
    Append(Box, layer, x1, y1, rgba);
    Append(Box, layer, x0, y1, rgba);
}

// The patches Place found for the last primitive added, in its colour.
void AddPatches(const float rgba[4])
{
    for (const Patch& p : Batch.patches) {
        const int above = Open(std::max(p.above, PatchLayer(p.row, p.x0, p.x1)));
        const int id = NewItem(p.x0, p.row, p.x1, p.row + 1);
        Remember(p.row, {p.x0, p.x1, above, id, Box});
        AppendBox(above, float(p.x0), float(p.row), float(p.x1), float(p.row + 1), rgba);
        Batch.layers[above].ids[Box].push_back(id);
    }
}

// The untextured primitive just appended to `layer`, done.
void Added(Kind kind, int layer, const float rgba[4], const float left[4])
{
    Batch.layers[layer].ids[kind].push_back(int(Batch.items.size()) - 1);
    AddPatches(rgba);
    std::copy(left, left + 4, Batch.colourLeft);
}

// The whole pixels from the one holding `low` up to the one holding `high`, kept inside 0..limit.
void PixelRange(float low, float high, int limit, int* from, int* to)
{
    *from = int(std::clamp(std::floor(low), 0.0f, float(limit)));
    *to = int(std::clamp(std::ceil(high), 0.0f, float(limit)));
}

// Changing the line width or the point size costs the driver more than a draw: they are left as
// they are between the batch's draws.
void SetLineWidth(float width)
{
    if (Batch.lineWidth != width) glLineWidth(width);
    Batch.lineWidth = width;
}

void SetPointSize(float size)
{
    if (Batch.pointSize != size) glPointSize(size);
    Batch.pointSize = size;
}

// The vertices of `from` whose primitive (of `per` vertices) is shown, in Batch.shownVertices.
const std::vector<Vertex>& Shown(const std::vector<Vertex>& from, const std::vector<int>& ids,
                                 std::size_t per)
{
    Batch.shownVertices.clear();
    for (std::size_t i = 0; i < ids.size(); ++i)
        if (Batch.shown[ids[i]])
            Batch.shownVertices.insert(Batch.shownVertices.end(), from.begin() + per * i,
                                       from.begin() + per * (i + 1));
    return Batch.shownVertices;
}

void DrawUntextured(Kind kind, const std::vector<Vertex>& v)
{
    if (v.empty()) return;
    if (kind == Wide) SetLineWidth(2);
    if (kind == Thin) SetLineWidth(1);
    if (kind == Point) SetPointSize(2);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), &v[0].r);
    glDrawArrays(ModeOf[kind], 0, static_cast<GLsizei>(v.size()));
}

// One draw for each sprite, with texturing and the alpha test on for the whole run.
void DrawSprites(const std::vector<TexturedVertex>& v, const std::vector<GLuint>& textures)
{
    if (v.empty()) return;
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), &v[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), &v[0].s);
    glColorPointer(4, GL_FLOAT, sizeof(TexturedVertex), &v[0].r);
    for (std::size_t i = 0; i < textures.size(); ++i) {
        if (i == 0 || textures[i] != textures[i - 1]) glBindTexture(GL_TEXTURE_2D, textures[i]);
        glDrawArrays(GL_QUADS, static_cast<GLint>(4 * i), 4);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

} // namespace

bool BatchTakes() { return Plain(); }

void BatchBox(int x0, int y0, int x1, int y1, const float rgba[4], const float left[4])
{
    // Two rows high (as the ground of every road slice is), it lights what a wide line through the
    // middle lights, which costs the driver less and keeps it with the road's surface lines.
    if (std::abs(y1 - y0) == 2) {
        BatchWideLine(x0, x1, (y0 + y1) / 2, rgba, left);
        return;
    }
    const int layer =
        Add(Box, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    // The corners in the order DrawBox has always given them.
    AppendBox(layer, float(x0), float(y0), float(x1), float(y1), rgba);
    Added(Box, layer, rgba, left);
}

void BatchWideLine(int x1, int x2, int y, const float rgba[4], const float left[4])
{
    const int layer = Add(Wide, std::min(x1, x2), y - 1, std::max(x1, x2), y + 1);
    Append(Wide, layer, float(x1), float(y), rgba);
    Append(Wide, layer, float(x2), float(y), rgba);
    Added(Wide, layer, rgba, left);
}

void BatchPoint(int x, int y, const float rgba[4], const float left[4])
{
    const int layer = Add(Point, x - 1, y - 1, x + 1, y + 1);
    Append(Point, layer, float(x), float(y), rgba);
    Added(Point, layer, rgba, left);
}

void BatchThinLine(int x1, int x2, int y, const float rgba[4], const float left[4])
{
    // The pixel before its start may or may not light, its end pixel never does.
    const int layer = Add(Thin, x1 <= x2 ? x1 - 1 : x2, y - 1, x1 <= x2 ? x2 : x1 + 1, y);
    Append(Thin, layer, float(x1), float(y) - 0.5f, rgba);
    Append(Thin, layer, float(x2), float(y) - 0.5f, rgba);
    Added(Thin, layer, rgba, left);
}

void BatchSprite(TextureHandle texture, const Corner corners[4], const Corner texCoords[4],
                 const float rgba[4], const float left[4])
{
    // Where a corner is not a finite number, the sprite may light anything.
    int x0 = 0, x1 = Engine.displayWidth, y0 = 0, y1 = RowLimit();
    if (std::all_of(corners, corners + 4,
                    [](Corner c) { return std::isfinite(c.x) && std::isfinite(c.y); })) {
        const auto [xLow, xHigh] =
            std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
        const auto [yLow, yHigh] =
            std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
        PixelRange(xLow, xHigh, x1, &x0, &x1);
        PixelRange(yLow, yHigh, y1, &y0, &y1);
    }
    Layer& l = Batch.layers[Add(Sprite, x0, y0, x1, y1)];
    for (int i = 0; i < 4; ++i)
        l.sprites.push_back({corners[i].x, corners[i].y, texCoords[i].x, texCoords[i].y, rgba[0],
                             rgba[1], rgba[2], rgba[3]});
    l.spriteTextures.push_back(static_cast<GLuint>(texture));
    std::copy(left, left + 4, Batch.colourLeft);
}

void FlushDrawing()
{
    if (Batch.layerCount == 0) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int k = 0; k < Batch.layerCount; ++k) {
        Layer& l = Batch.layers[k];
        for (int kind = Box; kind < UntexturedKinds; ++kind) {
            DrawUntextured(Kind(kind), Shown(l.vertices[kind], l.ids[kind], VerticesOf[kind]));
            l.vertices[kind].clear();
            l.ids[kind].clear();
        }
        DrawSprites(l.sprites, l.spriteTextures);
        l.sprites.clear();
        l.spriteTextures.clear();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(Batch.colourLeft);
    Batch.layerCount = 0;
    Batch.items.clear();
    Batch.shown.clear();
    for (int y : Batch.rowsUsed) {
        Batch.rows[y].clear();
        Batch.rowUsed[y] = false;
    }
    Batch.rowsUsed.clear();
}

void RestoreSizes()
{
    FlushDrawing();
    if (Batch.lineWidth != 0) glLineWidth(Engine.defaultLineWidth);
    if (Batch.pointSize != 0) glPointSize(Engine.defaultPointSize);
    Batch.lineWidth = Batch.pointSize = 0;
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
