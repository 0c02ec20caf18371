// drawing_record.cpp -- records the engine's drawing calls through the engine's drawing watcher
// (WatchDrawing) and draws records again in straight GL: in the order recorded, or one run for
// each kind.
#include "bench/shared/drawing_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include <GL/gl.h>

#include "engine/engine.h"

namespace {

// The model-view transform as the engine sets it, in 2D: x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
struct Level {
    Affine m;
    std::vector<TransformStep> steps;
};
std::vector<Level> stack(1);
bool oneByOne = false;
DrawingRecord* recording = nullptr;

void Apply(float x, float y, float out[2])
{
    const Affine& m = stack.back().m;
    out[0] = float(m.a * x + m.c * y + m.e);
    out[1] = float(m.b * x + m.d * y + m.f);
}

void Place(RecordedPrimitive& p, int i, float x, float y)
{
    p.local[i][0] = x;
    p.local[i][1] = y;
    Apply(x, y, p.corner[i]);
}

// The four corners of the w x h rectangle at (x, y), clockwise from the top left.
void PlaceRectangle(RecordedPrimitive& p, float x, float y, float w, float h)
{
    Place(p, 0, x, y);
    Place(p, 1, x + w, y);
    Place(p, 2, x + w, y + h);
    Place(p, 3, x, y + h);
}

RecordedPrimitive Start(RecordedPrimitive::Kind kind, float r, float g, float b, float a)
{
    RecordedPrimitive p{};
    p.kind = kind;
    p.colour[0] = r;
    p.colour[1] = g;
    p.colour[2] = b;
    p.colour[3] = a;
    p.steps = stack.back().steps;
    return p;
}

// What the engine's sprites use: the texture is stored transposed, s runs down the picture.
constexpr float TexCoord[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

void Vertices(const RecordedPrimitive& p, int n, const float (*at)[2])
{
    for (int i = 0; i < n; ++i) {
        if (p.kind == RecordedPrimitive::Sprite) glTexCoord2fv(TexCoord[i]);
        glVertex2fv(at[i]);
    }
}

int VertexCount(const RecordedPrimitive& p)
{
    return p.kind == RecordedPrimitive::Line ? 2 : p.kind == RecordedPrimitive::Point ? 1 : 4;
}

GLenum Mode(const RecordedPrimitive& p)
{
    return p.kind == RecordedPrimitive::Line    ? GL_LINES
           : p.kind == RecordedPrimitive::Point ? GL_POINTS
                                                : GL_QUADS;
}

// Sets up what a run of primitives like p needs.
void Prepare(const RecordedPrimitive& p)
{
    if (p.kind == RecordedPrimitive::Sprite) {
        glAlphaFunc(GL_GREATER, 0.1f);
        glEnable(GL_ALPHA_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, GLuint(p.texture));
    } else if (p.kind == RecordedPrimitive::Line) {
        glLineWidth(p.size);
    } else if (p.kind == RecordedPrimitive::Point) {
        glPointSize(p.size);
    }
}

void Finish()
{
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glLineWidth(Engine.defaultLineWidth);
    glPointSize(Engine.defaultPointSize);
    glColor4f(1, 1, 1, 1);
}

// The area of the convex polygon inside the picture (Sutherland-Hodgman against each edge).
double AreaOnScreen(const float (*corner)[2], int n)
{
    std::vector<std::pair<double, double>> poly;
    for (int i = 0; i < n; ++i)
        poly.push_back({corner[i][0], corner[i][1]});
    const double W = Engine.displayWidth, H = Engine.displayHeight;
    // Each edge as (axis, bound, keep the side below the bound).
    const struct {
        int axis;
        double bound;
        bool below;
    } edges[4] = {{0, 0, false}, {0, W, true}, {1, 0, false}, {1, H, true}};
    for (const auto& edge : edges) {
        auto inside = [&](const std::pair<double, double>& v) {
            const double c = edge.axis == 0 ? v.first : v.second;
            return edge.below ? c <= edge.bound : c >= edge.bound;
        };
        std::vector<std::pair<double, double>> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const auto& p = poly[i];
            const auto& q = poly[(i + 1) % poly.size()];
            if (inside(p)) out.push_back(p);
            if (inside(p) != inside(q)) {
                const double pc = edge.axis == 0 ? p.first : p.second;
                const double qc = edge.axis == 0 ? q.first : q.second;
                const double t = (edge.bound - pc) / (qc - pc);
                out.push_back(
                    {p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
            }
        }
        poly = out;
    }
    double twice = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& p = poly[i];
        const auto& q = poly[(i + 1) % poly.size()];
        twice += p.first * q.second - q.first * p.second;
    }
    return std::fabs(twice) / 2;
}

double PixelArea(const RecordedPrimitive& p)
{
    switch (p.kind) {
    case RecordedPrimitive::Line: {
        const float x0 = std::clamp(p.corner[0][0], 0.0f, float(Engine.displayWidth));
        const float x1 = std::clamp(p.corner[1][0], 0.0f, float(Engine.displayWidth));
        const double dy = p.corner[1][1] - p.corner[0][1];
        return std::hypot(double(x1 - x0), dy) * p.size;
    }
    case RecordedPrimitive::Point: return double(p.size) * p.size;
    default: return AreaOnScreen(p.corner, 4);
    }
}

void Record(RecordedPrimitive p) { recording->push_back(std::move(p)); }

bool ownCall = false; // the watcher's own Translate after Begin2D, not the game's

// Follows the model-view transform always, and records the primitives while recording.
void Watcher(const DrawingCall& call)
{
    if (ownCall) return;
    const float* c = call.rgba;
    switch (call.kind) {
    case DrawingCall::Sprite: {
        if (!recording) return;
        if (call.effect != 0) {
            std::fprintf(stderr, "drawing record: sprite effect %d is not recorded\n", call.effect);
            std::abort();
        }
        RecordedPrimitive p = Start(RecordedPrimitive::Sprite, c[0], c[1], c[2], c[3]);
        p.texture = call.texture;
        PlaceRectangle(p, call.x, call.y, call.w, call.h);
        Record(std::move(p));
        return;
    }
    case DrawingCall::Box: {
        if (!recording) return;
        RecordedPrimitive p = Start(RecordedPrimitive::Box, c[0], c[1], c[2], c[3]);
        PlaceRectangle(p, call.x, call.y, call.w, call.h);
        Record(std::move(p));
        return;
    }
    case DrawingCall::Point: {
        if (!recording) return;
        RecordedPrimitive p = Start(RecordedPrimitive::Point, c[0], c[1], c[2], c[3]);
        p.size = call.size;
        Place(p, 0, call.x, call.y);
        Record(std::move(p));
        return;
    }
    case DrawingCall::Line: {
        if (!recording) return;
        RecordedPrimitive p = Start(RecordedPrimitive::Line, c[0], c[1], c[2], c[3]);
        p.size = call.size;
        // Odd widths go half a pixel up, as the engine draws them.
        const float up = std::lround(call.size) % 2 == 1 ? 0.5f : 0.0f;
        Place(p, 0, call.x, call.y - up);
        Place(p, 1, call.x2, call.y2 - up);
        Record(std::move(p));
        return;
    }
    case DrawingCall::Push: stack.push_back(stack.back()); return;
    case DrawingCall::Pop:
        if (stack.size() > 1) stack.pop_back();
        return;
    case DrawingCall::Translate: {
        stack.back().steps.push_back({false, call.x, call.y, call.z});
        Affine& m = stack.back().m;
        m.e += m.a * call.x + m.c * call.y;
        m.f += m.b * call.x + m.d * call.y;
        return;
    }
    case DrawingCall::Rotate: {
        const double radians = double(call.angle) * 3.14159265358979323846 / 180;
        const double s = std::sin(radians), co = std::cos(radians);
        stack.back().steps.push_back({true, call.angle, 0, 0});
        Affine& m = stack.back().m;
        const Affine old = m;
        m.a = old.a * co + old.c * s;
        m.b = old.b * co + old.d * s;
        m.c = -old.a * s + old.c * co;
        m.d = -old.b * s + old.d * co;
        return;
    }
    case DrawingCall::Begin2D:
        stack.back() = Level{};
        if (oneByOne) {
            ownCall = true;
            Translate(0, 0, 0);
            ownCall = false;
        }
        return;
    }
}

} // namespace

void StartRecording(DrawingRecord* into)
{
    WatchDrawing(Watcher);
    recording = into;
}

void StopRecording() { recording = nullptr; }

void DrawOneByOne(bool on)
{
    WatchDrawing(Watcher);
    oneByOne = on;
}

void DrawRecordInOrder(const DrawingRecord& record)
{
    // Hands over what the engine holds and puts the line width back where the engine keeps
    // track of it: drawing here leaves the line width at the default, as it finds it.
    ReadDrawingState();
    for (const RecordedPrimitive& p : record) {
        Prepare(p);
        // Transformed primitives under the GL's own matrix, as the engine drew them.
        if (!p.steps.empty()) {
            glPushMatrix();
            for (const TransformStep& step : p.steps)
                if (step.rotate)
                    glRotatef(step.x, 0, 0, 1);
                else
                    glTranslatef(step.x, step.y, step.z);
        }
        glBegin(Mode(p));
        glColor4fv(p.colour);
        Vertices(p, VertexCount(p), p.steps.empty() ? p.corner : p.local);
        glEnd();
        if (!p.steps.empty()) glPopMatrix();
        Finish();
    }
}

void DrawRecordByKind(const DrawingRecord& record)
{
    // Hands over what the engine holds and puts the line width back where the engine keeps
    // track of it: drawing here leaves the line width at the default, as it finds it.
    ReadDrawingState();
    // A run is a kind with its line width, point size or texture; runs in the order they first
    // appear within the kinds' order.
    std::map<std::pair<int, float>, std::vector<const RecordedPrimitive*>> runs;
    std::vector<std::pair<int, float>> order;
    for (const RecordedPrimitive& p : record) {
        const float key = p.kind == RecordedPrimitive::Sprite ? float(p.texture) : p.size;
        auto& run = runs[{p.kind, key}];
        if (run.empty()) order.push_back({p.kind, key});
        run.push_back(&p);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& key : order) {
        const auto& run = runs[key];
        Prepare(*run.front());
        glBegin(Mode(*run.front()));
        for (const RecordedPrimitive* p : run) {
            glColor4fv(p->colour);
            Vertices(*p, VertexCount(*p), p->corner);
        }
        glEnd();
        Finish();
    }
}

void PrintRecordSummary(const char* label, const std::vector<DrawingRecord>& frames, bool textures)
{
    struct Tally {
        double count = 0, area = 0, largest = 0;
    };
    std::map<std::pair<int, float>, Tally> kinds; // kind and line width / point size
    std::map<int, Tally> sprites;                 // by texture
    for (const DrawingRecord& frame : frames) {
        for (const RecordedPrimitive& p : frame) {
            const double area = PixelArea(p);
            Tally& k = kinds[{p.kind, p.kind == RecordedPrimitive::Sprite ? 0.0f : p.size}];
            k.count += 1;
            k.area += area;
            if (p.kind != RecordedPrimitive::Sprite) continue;
            Tally& t = sprites[p.texture];
            t.count += 1;
            t.area += area;
            t.largest = std::max(t.largest, area);
        }
    }
    const double n = double(std::max<std::size_t>(1, frames.size()));
    static const char* const Names[] = {"boxes", "lines", "points", "sprites"};
    std::printf("%s, a frame on average:", label);
    for (const auto& [key, t] : kinds) {
        std::printf("  %.0f %s", t.count / n, Names[key.first]);
        if (key.first == RecordedPrimitive::Line || key.first == RecordedPrimitive::Point)
            std::printf(" of %g px", double(key.second));
        std::printf(" (%.0f px)", t.area / n);
    }
    std::printf("  %zu textures\n", sprites.size());
    if (!textures) return;
    for (const auto& [texture, t] : sprites)
        std::printf("    texture %3d: %5.1f sprites a frame, %8.0f px a frame, largest %7.0f px\n",
                    texture, t.count / n, t.area / n, t.largest);
}
