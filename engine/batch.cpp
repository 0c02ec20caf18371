// batch.cpp -- the sprites and untextured geometry waiting to be drawn, handed to the GL in a few
// draws instead of one begin/end pair each, in the layers placement.cpp gives them, with every
// pixel as the pairs would have left it; and the check that draws every batch both ways.
//
// Each primitive is still drawn as what it is (a point costs the driver a quarter of a quad), and
// each sprite keeps a draw of its own: the driver may fill a quad drawn alone differently, by one
// level here and there, from the same quad drawn among others.
#include "engine/batch.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "engine/placement.h"
#include "engine/target.h"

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

constexpr int UntexturedKinds = SpriteKind;
constexpr int VerticesOf[UntexturedKinds] = {4, 2, 1, 2};
constexpr GLenum ModeOf[UntexturedKinds] = {GL_QUADS, GL_LINES, GL_POINTS, GL_LINES};

struct Layer {
    std::vector<Vertex> vertices[UntexturedKinds]; // by kind: VerticesOf[kind] for each primitive
    std::vector<int> ids[UntexturedKinds];         // by kind: of each primitive
    std::vector<TexturedVertex> sprites;           // four corners each
    std::vector<GLuint> spriteTextures;            // of each sprite
};

struct {
    Layer layers[PlacementLayers];
    std::vector<Vertex> shownVertices;
    float colourLeft[4] = {0, 0, 0, 0}; // the current colour the drawn primitives leave behind
    bool plainTransform[64] = {true};   // by model-view stack depth: the matrix is the identity
    int depth = 0;
    // The GL line width and point size the batch has set, or 0 where others may have set them.
    float lineWidth = 0;
    float pointSize = 0;
} Batch;

// A primitive as it came, for drawing one by one.
struct Submitted {
    PrimitiveKind kind;
    std::size_t first; // its first vertex in Check.vertices or Check.sprites
    GLuint texture;    // of a sprite
};

// With FROSTRALLY_CHECK_BATCH=1 in the environment every batch is drawn both ways, in its layers
// and one primitive at a time in the order they came, and the program stops at the first pixel
// where the two differ: for finding out whether a driver rasterises as the placement assumes.
struct {
    bool on = false;
    bool inPatches = false;  // the patches of a primitive are being placed
    bool haveBefore = false; // `before` holds the picture from before the primitives submitted
    long batches = 0;        // batches compared
    std::vector<Submitted> submitted;
    std::vector<Vertex> vertices;
    std::vector<TexturedVertex> sprites;
    std::vector<std::uint8_t> before, batched, oneByOne;
} Check;

bool Plain() { return Batch.plainTransform[Batch.depth]; }

void AppendVertex(PrimitiveKind kind, int layer, float x, float y, const float rgba[4])
{
    Batch.layers[layer].vertices[kind].push_back({x, y, rgba[0], rgba[1], rgba[2], rgba[3]});
}

void AppendQuad(int layer, float x0, float y0, float x1, float y1, const float rgba[4])
{
    AppendVertex(BoxKind, layer, x0, y0, rgba);
    AppendVertex(BoxKind, layer, x1, y0, rgba);
    AppendVertex(BoxKind, layer, x1, y1, rgba);
    AppendVertex(BoxKind, layer, x0, y1, rgba);
}

// The untextured primitive whose vertices were just appended to its layer: its id kept for the
// drawing, its patches appended in its colour, the colour it leaves behind remembered.
void FinishUntextured(PrimitiveKind kind, Placement placed, const float rgba[4],
                      const float left[4])
{
    std::vector<Vertex>& v = Batch.layers[placed.layer].vertices[kind];
    if (Check.on) {
        Check.submitted.push_back({kind, Check.vertices.size(), 0});
        Check.vertices.insert(Check.vertices.end(), v.end() - VerticesOf[kind], v.end());
    }
    Batch.layers[placed.layer].ids[kind].push_back(placed.id);
    Check.inPatches = true;
    Placement patch;
    PixelRect r;
    while (PlaceNextPatch(&patch, &r)) {
        AppendQuad(patch.layer, float(r.x0), float(r.y0), float(r.x1), float(r.y1), rgba);
        Batch.layers[patch.layer].ids[BoxKind].push_back(patch.id);
    }
    Check.inPatches = false;
    std::copy(left, left + 4, Batch.colourLeft);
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
        if (IsShown(ids[i]))
            Batch.shownVertices.insert(Batch.shownVertices.end(), from.begin() + per * i,
                                       from.begin() + per * (i + 1));
    return Batch.shownVertices;
}

void DrawUntextured(PrimitiveKind kind, const Vertex* v, std::size_t count)
{
    if (count == 0) return;
    if (kind == WideLineKind) SetLineWidth(2);
    if (kind == ThinLineKind) SetLineWidth(1);
    if (kind == PointKind) SetPointSize(2);
    glVertexPointer(2, GL_FLOAT, sizeof(Vertex), &v[0].x);
    glColorPointer(4, GL_FLOAT, sizeof(Vertex), &v[0].r);
    glDrawArrays(ModeOf[kind], 0, static_cast<GLsizei>(count));
}

// One draw for each sprite, with texturing and the alpha test on for the whole run.
void DrawSprites(const TexturedVertex* v, const GLuint* textures, std::size_t count)
{
    if (count == 0) return;
    glAlphaFunc(GL_GREATER, 0.1f);
    glEnable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(TexturedVertex), &v[0].x);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TexturedVertex), &v[0].s);
    glColorPointer(4, GL_FLOAT, sizeof(TexturedVertex), &v[0].r);
    for (std::size_t i = 0; i < count; ++i) {
        if (i == 0 || textures[i] != textures[i - 1]) glBindTexture(GL_TEXTURE_2D, textures[i]);
        glDrawArrays(GL_QUADS, static_cast<GLint>(4 * i), 4);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Draws the layers in order, each kind by kind, and empties them.
void DrawLayers()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int k = 0; k < LayerCount(); ++k) {
        Layer& l = Batch.layers[k];
        for (int kind = BoxKind; kind < UntexturedKinds; ++kind) {
            const std::vector<Vertex>& shown =
                Shown(l.vertices[kind], l.ids[kind], VerticesOf[kind]);
            DrawUntextured(PrimitiveKind(kind), shown.data(), shown.size());
            l.vertices[kind].clear();
            l.ids[kind].clear();
        }
        DrawSprites(l.sprites.data(), l.spriteTextures.data(), l.spriteTextures.size());
        l.sprites.clear();
        l.spriteTextures.clear();
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(Batch.colourLeft);
}

// The check's drawing of the primitives submitted since it last compared, each on its own.
void DrawOneByOne()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (const Submitted& p : Check.submitted) {
        if (p.kind == SpriteKind)
            DrawSprites(&Check.sprites[p.first], &p.texture, 1);
        else
            DrawUntextured(p.kind, &Check.vertices[p.first], std::size_t(VerticesOf[p.kind]));
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glColor4fv(Batch.colourLeft);
}

// The whole picture being drawn, bottom row first, 4 bytes a pixel.
void ReadPicture(std::vector<std::uint8_t>* rgba)
{
    rgba->resize(std::size_t(Engine.displayWidth) * std::size_t(Engine.displayHeight) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(ReadBufferOfFrame());
    glReadPixels(0, 0, Engine.displayWidth, Engine.displayHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba->data());
}

// Puts a picture ReadPicture read back into the picture being drawn.
void PutPicture(const std::vector<std::uint8_t>& rgba)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2f(-1, -1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(Engine.displayWidth, Engine.displayHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Stops the program at the first pixel, top row first, where the two drawings differ.
void Compare()
{
    const int w = Engine.displayWidth, h = Engine.displayHeight;
    ++Check.batches;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* a = &Check.batched[(std::size_t(y) * std::size_t(w) + x) * 4];
            const std::uint8_t* b = &Check.oneByOne[(std::size_t(y) * std::size_t(w) + x) * 4];
            if (std::memcmp(a, b, 3) == 0) continue;
            std::fprintf(stderr,
                         "batch check: pixel (%d, %d) from the top left is %d,%d,%d drawn in "
                         "batches but %d,%d,%d drawn one by one (batch %ld since the display "
                         "opened)\n",
                         x, h - 1 - y, a[0], a[1], a[2], b[0], b[1], b[2], Check.batches);
            std::_Exit(EXIT_FAILURE);
        }
}

void ForgetSubmitted()
{
    Check.haveBefore = false;
    Check.submitted.clear();
    Check.vertices.clear();
    Check.sprites.clear();
}

// Draws the layers, and with the check on the same primitives one by one over the picture from
// before them, and compares. While a primitive's patches are still to come the batched picture
// is not yet whole: the comparison waits for the next batch.
void DrawChecked()
{
    if (glIsEnabled(GL_DEPTH_TEST)) {
        // Drawing both ways would need the depth buffer put back too; the engine draws with the
        // depth test on only before the first Begin2D.
        DrawLayers();
        ForgetSubmitted();
        return;
    }
    if (!Check.haveBefore) ReadPicture(&Check.before);
    Check.haveBefore = true;
    DrawLayers();
    if (Check.inPatches) return;
    ReadPicture(&Check.batched);
    PutPicture(Check.before);
    DrawOneByOne();
    ReadPicture(&Check.oneByOne);
    Compare();
    ForgetSubmitted();
}

} // namespace

bool BatchTakes() { return Plain(); }

void BatchBox(int x0, int y0, int x1, int y1, const float rgba[4], const float left[4])
{
    const Footprint footprint = BoxFootprint(x0, y0, x1, y1);
    if (footprint.kind == WideLineKind) {
        BatchWideLine(x0, x1, footprint.pixels.y0 + 1, rgba, left);
        return;
    }
    const Placement placed = PlacePrimitive(footprint);
    // The corners in the order DrawBox has always given them.
    AppendQuad(placed.layer, float(x0), float(y0), float(x1), float(y1), rgba);
    FinishUntextured(BoxKind, placed, rgba, left);
}

void BatchWideLine(int x1, int x2, int y, const float rgba[4], const float left[4])
{
    const Placement placed = PlacePrimitive(WideLineFootprint(x1, x2, y));
    AppendVertex(WideLineKind, placed.layer, float(x1), float(y), rgba);
    AppendVertex(WideLineKind, placed.layer, float(x2), float(y), rgba);
    FinishUntextured(WideLineKind, placed, rgba, left);
}

void BatchPoint(int x, int y, const float rgba[4], const float left[4])
{
    const Placement placed = PlacePrimitive(PointFootprint(x, y));
    AppendVertex(PointKind, placed.layer, float(x), float(y), rgba);
    FinishUntextured(PointKind, placed, rgba, left);
}

void BatchThinLine(int x1, int x2, int y, const float rgba[4], const float left[4])
{
    const Placement placed = PlacePrimitive(ThinLineFootprint(x1, x2, y));
    AppendVertex(ThinLineKind, placed.layer, float(x1), float(y) - 0.5f, rgba);
    AppendVertex(ThinLineKind, placed.layer, float(x2), float(y) - 0.5f, rgba);
    FinishUntextured(ThinLineKind, placed, rgba, left);
}

void BatchSprite(TextureHandle texture, const Corner corners[4], const Corner texCoords[4],
                 const float rgba[4], const float left[4])
{
    const Placement placed = PlacePrimitive(SpriteFootprint(corners));
    Layer& l = Batch.layers[placed.layer];
    for (int i = 0; i < 4; ++i)
        l.sprites.push_back({corners[i].x, corners[i].y, texCoords[i].x, texCoords[i].y, rgba[0],
                             rgba[1], rgba[2], rgba[3]});
    l.spriteTextures.push_back(static_cast<GLuint>(texture));
    if (Check.on) {
        Check.submitted.push_back({SpriteKind, Check.sprites.size(), l.spriteTextures.back()});
        Check.sprites.insert(Check.sprites.end(), l.sprites.end() - 4, l.sprites.end());
    }
    std::copy(left, left + 4, Batch.colourLeft);
}

void OpenBatch(int width, int height)
{
    SizePlacement(width, height, FlushDrawing);
    const char* check = std::getenv("FROSTRALLY_CHECK_BATCH");
    Check.on = check && std::strcmp(check, "1") == 0;
}

void FlushDrawing()
{
    if (LayerCount() == 0) return;
    if (Check.on)
        DrawChecked();
    else
        DrawLayers();
    ForgetPlacements();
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
