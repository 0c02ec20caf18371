// sprite_test.cpp -- sprites, effects, boxes, points, lines and transforms drawn on a real GL
// context and read back pixel by pixel
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "tests/helpers/gl_fixture.h"

namespace {

using SpriteTest = GLTest;

struct Point {
    float x, y;
};

// Quadrants of an asymmetric picture, the colour expected in each quadrant of the drawn
// rectangle: top-left, top-right, bottom-left, bottom-right.
struct Quads {
    std::uint32_t tl, tr, bl, br;
};
const Quads Picture{Red, Green, Blue, White};

void ExpectQuadrants(const Frame& f, float x, float y, float w, float h, const Quads& q)
{
    const int left = static_cast<int>(x + w / 4), right = static_cast<int>(x + 3 * w / 4);
    const int top = static_cast<int>(y + h / 4), bottom = static_cast<int>(y + 3 * h / 4);
    EXPECT_EQ(f.At(left, top), q.tl) << "top-left";
    EXPECT_EQ(f.At(right, top), q.tr) << "top-right";
    EXPECT_EQ(f.At(left, bottom), q.bl) << "bottom-left";
    EXPECT_EQ(f.At(right, bottom), q.br) << "bottom-right";
}

TEST_F(SpriteTest, PictureAppearsUprightAndMirroredByTheFlip)
{
    struct Case {
        int flip;
        Quads expected;
    };
    const Case cases[] = {
        {0, Picture},
        {1, {Green, Red, White, Blue}}, // left-right
        {2, {Blue, White, Red, Green}}, // top-bottom
        {3, {White, Blue, Green, Red}}, // half a turn
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flip " << c.flip);
        ClearScreen();
        const TextureHandle t = TextureOf(
            Quadrants(8, 8, Picture.tl, Picture.tr, Picture.bl, Picture.br), 0, c.flip, 1);
        DrawSprite(t, 100, 50, 200, 160, 0, 1, 1, 1, 1);
        const Frame f = GrabFrame();
        ExpectQuadrants(f, 100, 50, 200, 160, c.expected);
        EXPECT_EQ(f.At(99, 100), Black) << "nothing left of the quad";
        EXPECT_EQ(f.At(300, 100), Black) << "nothing right of it";
        EXPECT_EQ(f.At(200, 210), Black) << "nothing below it";
    }
}

// A negative width uses the same corner formulas, so the quad runs leftwards from x.
TEST_F(SpriteTest, NegativeWidthMirrors)
{
    const TextureHandle t = TextureOf(Quadrants(8, 8, Red, Green, Blue, White));
    DrawSprite(t, 300, 100, -200, 200, 0, 1, 1, 1, 1);
    ExpectQuadrants(GrabFrame(), 100, 100, 200, 200, {Green, Red, White, Blue});
}

// Alpha test at 0.1 on texel alpha x a: no translucency, ever; colours multiply the texels.
TEST_F(SpriteTest, AlphaCutsOutOrDrawsOpaqueAndColourTints)
{
    const TextureHandle white = TextureOf(Quadrants(4, 4, White, White, White, White));
    DrawBox(0, 0, 800, 600, 0, 0, 1, 1);
    DrawSprite(white, 100, 100, 50, 50, 0, 1, 1, 1, 0.05f);
    DrawSprite(white, 200, 100, 50, 50, 0, 1, 1, 1, 0.5f);
    DrawSprite(white, 300, 100, 50, 50, 0, 1, 0, 0, 1);
    DrawSprite(white, 400, 100, 50, 50, 0, 1, 1, 1, 0.1f);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(125, 125), Blue) << "a = 0.05 draws nothing";
    EXPECT_EQ(f.At(225, 125), White) << "a = 0.5 draws fully opaque";
    EXPECT_EQ(f.At(325, 125), Red) << "tinted red";
    EXPECT_EQ(f.At(425, 125), Blue) << "a = 0.1 is not greater than 0.1";
}

TEST_F(SpriteTest, KeyedSpriteShowsTheBoxThroughItsBlack)
{
    BmpPicture ring = Quadrants(8, 8, White, White, White, White);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            ring.pixels[static_cast<std::size_t>(y * 8 + x)] = Black;
    DrawBox(100, 100, 160, 160, 1, 0, 0, 1);
    DrawSprite(TextureOf(ring, 0, 0, 0), 100, 100, 160, 160, 0, 1, 1, 1, 1);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(180, 180), Red) << "centre: black is keyed out";
    EXPECT_EQ(f.At(110, 110), White);
    EXPECT_EQ(f.At(250, 180), White);
}

// Whether (px, py) lies strictly inside the convex quad, and at least `margin` pixels away
// from every edge; `near` is set when it lies within the margin of an edge.
bool InsideQuad(const Point q[4], float px, float py, float margin, bool* near)
{
    bool positive = false, negative = false;
    *near = false;
    for (int i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float length = std::sqrt(ex * ex + ey * ey);
        if (length == 0) continue;
        const float side = (ex * (py - a.y) - ey * (px - a.x)) / length;
        if (std::fabs(side) < margin) *near = true;
        (side > 0 ? positive : negative) = true;
    }
    return !(positive && negative);
}

// The lit pixels of the frame must be exactly the quad with the given corners, ignoring a
// band of a quarter pixel around its edges where rounding could decide.
void ExpectLitExactly(const Frame& f, const Point corners[4], bool degenerate)
{
    int wrong = 0;
    for (int y = 0; y < TestDisplayHeight; ++y) {
        for (int x = 0; x < TestDisplayWidth; ++x) {
            bool near = false;
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            const bool inside = !degenerate && InsideQuad(corners, cx, cy, 0.25f, &near);
            if (near && !degenerate) continue;
            if (f.Lit(x, y) != inside && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << (inside ? " unlit" : " lit");
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Corners worked out from the effect table for x 200, y 200, w 100, h 80 (x2 300, y2 280);
// at EffectAngle 0 S = 0 and C = 1, at 90 S = 1 and C = 0.
TEST_F(SpriteTest, EffectCornersFollowTheAngle)
{
    struct Case {
        int effect;
        int angle;
        Point corners[4]; // top-left, top-right, bottom-right, bottom-left
        bool degenerate;  // collapsed to a line: nothing lit
    };
    const Case cases[] = {
        {0, 0, {{200, 200}, {300, 200}, {300, 280}, {200, 280}}, false},
        {1, 0, {{200, 208}, {292, 200}, {300, 272}, {200, 288}}, false},
        {1, 90, {{201, 200}, {300, 199}, {301, 280}, {192, 280}}, false},
        {2, 0, {{200, 200}, {200, 200}, {200, 280}, {200, 280}}, true},
        {2, 90, {{250, 200}, {150, 200}, {150, 280}, {250, 280}}, false},
        {3, 0, {{200, 200}, {300, 200}, {300, 200}, {200, 200}}, true},
        {3, 90, {{200, 240}, {300, 240}, {300, 160}, {200, 160}}, false},
        {4, 0, {{250, 200}, {350, 200}, {300, 280}, {200, 280}}, false},
        {4, 90, {{200, 200}, {300, 200}, {350, 280}, {250, 280}}, false},
        {5, 0, {{200, 220}, {320, 220}, {320, 280}, {200, 280}}, false},
        {5, 90, {{220, 200}, {300, 200}, {300, 300}, {220, 300}}, false},
        {6, 0, {{175, 200}, {325, 200}, {300, 280}, {200, 280}}, false},
        {7, 0, {{200, 200}, {300, 200}, {325, 280}, {175, 280}}, false},
        {8, 0, {{200, 200}, {400, 200}, {380, 280}, {200, 280}}, false},
        {8, 90, {{300, 200}, {300, 200}, {300, 280}, {280, 280}}, false},
        {42, 0, {{200, 200}, {300, 200}, {300, 280}, {200, 280}}, false},
        {-3, 77, {{200, 200}, {300, 200}, {300, 280}, {200, 280}}, false},
    };
    const TextureHandle white = TextureOf(Quadrants(4, 4, White, White, White, White));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " at " << c.angle);
        ClearScreen();
        Engine.effectAngle = c.angle;
        DrawSprite(white, 200, 200, 100, 80, c.effect, 1, 1, 1, 1);
        ExpectLitExactly(GrabFrame(), c.corners, c.degenerate);
    }
}

// Effect 99 draws the sprite turned 45 degrees clockwise about its centre: the picture's
// top-left corner ends up at the top, its top-right at the right.
TEST_F(SpriteTest, Effect99TurnsTheSpriteAnEighthClockwise)
{
    const float half = 100 * std::sqrt(2.0f); // half the diagonal of a 200 x 200 square
    const Point diamond[4] = {
        {400, 300 - half}, {400 + half, 300}, {400, 300 + half}, {400 - half, 300}};
    const TextureHandle t = TextureOf(Quadrants(8, 8, Red, Green, Blue, White));
    DrawSprite(t, 300, 200, 200, 200, 99, 1, 1, 1, 1);
    const Frame f = GrabFrame();
    ExpectLitExactly(f, diamond, false);
    EXPECT_EQ(f.At(400, 300 - 60), Red);
    EXPECT_EQ(f.At(400 + 60, 300), Green);
    EXPECT_EQ(f.At(400, 300 + 60), White);
    EXPECT_EQ(f.At(400 - 60, 300), Blue);
}

// The dashboard's needle: a 160 x 160 sprite at (-80, -80) about (110, 110), turned by 90.
TEST_F(SpriteTest, RotatedSpriteIsCentredAndTurnedClockwise)
{
    const TextureHandle t = TextureOf(Quadrants(8, 8, Red, Green, Blue, White));
    PushMatrix();
    Translate(110, 110, 0);
    Rotate(90);
    DrawSprite(t, -80, -80, 160, 160, 0, 1, 1, 1, 1);
    PopMatrix();
    DrawBox(0, 0, 1, 1, 1, 1, 0, 1); // after PopMatrix, back at the screen's corner
    const Frame f = GrabFrame();
    // A quarter turn clockwise: the picture's top-left quadrant moves to the top-right.
    ExpectQuadrants(f, 30, 30, 160, 160, {Blue, Red, White, Green});
    EXPECT_EQ(f.At(0, 0), 0x00FFFFu);
    // It covers 30..189 both ways (the edge pixels blend under linear filtering).
    for (const int across : {50, 170}) {
        EXPECT_FALSE(f.Lit(29, across));
        EXPECT_TRUE(f.Lit(30, across));
        EXPECT_TRUE(f.Lit(189, across));
        EXPECT_FALSE(f.Lit(190, across));
        EXPECT_FALSE(f.Lit(across, 29));
        EXPECT_TRUE(f.Lit(across, 30));
        EXPECT_TRUE(f.Lit(across, 189));
        EXPECT_FALSE(f.Lit(across, 190));
    }
}

TEST_F(SpriteTest, NestedTransformsRestoreInOrder)
{
    PushMatrix();
    Translate(100, 0, 0);
    PushMatrix();
    Translate(0, 100, 0);
    DrawBox(0, 0, 10, 10, 1, 0, 0, 1);
    PopMatrix();
    DrawBox(0, 0, 10, 10, 0, 1, 0, 1);
    PopMatrix();
    DrawBox(0, 0, 10, 10, 0, 0, 1, 1);
    PopMatrix(); // unmatched: ignored
    DrawBox(20, 20, 10, 10, 1, 1, 1, 1);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(105, 105), Red);
    EXPECT_EQ(f.At(105, 5), Green);
    EXPECT_EQ(f.At(5, 5), Blue);
    EXPECT_EQ(f.At(25, 25), White);
}

// Integer corners on pixel edges: the box covers exactly x .. x + w - 1 and y .. y + h - 1.
TEST_F(SpriteTest, BoxCoversItsPixelsExactly)
{
    DrawBox(10, 20, 30, 40, 1, 0, 0, 1);
    DrawBox(0, 599, 1, 1, 0, 1, 0, 0); // alpha has no effect on boxes
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(10, 20), Red);
    EXPECT_EQ(f.At(39, 59), Red);
    EXPECT_EQ(f.At(9, 20), Black);
    EXPECT_EQ(f.At(40, 20), Black);
    EXPECT_EQ(f.At(10, 19), Black);
    EXPECT_EQ(f.At(10, 60), Black);
    EXPECT_EQ(f.At(0, 599), Green);
}

// A point of size 6 at (400, 300) is the square 397..402; a line of width 4 along y = 50
// covers the rows 48..51.
TEST_F(SpriteTest, PointAndLineHaveTheirSize)
{
    DrawPoint(400, 300, 0, 1, 0, 1, 6);
    DrawLine(100, 50, 200, 50, 1, 0, 0, 1, 4);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(397, 297), Green);
    EXPECT_EQ(f.At(402, 302), Green);
    EXPECT_EQ(f.At(396, 300), Black);
    EXPECT_EQ(f.At(403, 300), Black);
    EXPECT_EQ(f.At(400, 303), Black);
    for (int y = 48; y <= 51; ++y)
        EXPECT_EQ(f.At(150, y), Red) << "row " << y;
    EXPECT_EQ(f.At(150, 46), Black);
    EXPECT_EQ(f.At(150, 53), Black);
}

// What every operation leaves behind in the GL state.
TEST_F(SpriteTest, StateLeftBehind)
{
    const TextureHandle t = TextureOf(Quadrants(4, 4, White, White, White, White));
    struct Case {
        const char* what;
        void (*draw)(TextureHandle);
        float colour[4];
        bool pointSizeSet, lineWidthSet; // GL keeps its own defaults until the first one
    };
    const Case cases[] = {
        {"sprite",
         [](TextureHandle tex) { DrawSprite(tex, 0, 0, 8, 8, 3, 0.5f, 0.25f, 1, 1); },
         {1, 1, 1, 1},
         false,
         false},
        {"box", [](TextureHandle) { DrawBox(0, 0, 8, 8, 1, 0, 0, 1); }, {1, 0, 0, 1}, false, false},
        {"point", [](TextureHandle) { DrawPoint(4, 4, 1, 1, 1, 1, 9); }, {0, 0, 0, 0}, true, false},
        {"line",
         [](TextureHandle) { DrawLine(0, 0, 9, 9, 1, 1, 1, 1, 7); },
         {0, 0, 0, 0},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.draw(t);
        const DrawingState s = ReadDrawingState();
        EXPECT_FALSE(s.texturing);
        EXPECT_FALSE(s.alphaTest);
        EXPECT_EQ(s.boundTexture, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(s.colour[i], c.colour[i]) << "colour " << i;
        if (c.pointSizeSet) {
            EXPECT_FLOAT_EQ(s.pointSize, 2.0f);
        }
        if (c.lineWidthSet) {
            EXPECT_FLOAT_EQ(s.lineWidth, 2.0f);
        }
    }
}

std::vector<DrawingCall> Watched;
void KeepCall(const DrawingCall& call) { Watched.push_back(call); }

// The watcher sees every drawing call with its arguments as given, in order.
TEST_F(SpriteTest, TheWatcherSeesEveryDrawingCallAsGiven)
{
    Watched.clear();
    WatchDrawing(KeepCall);
    DrawSprite(7, 1, 2, 3, 4, 0, 0.1f, 0.2f, 0.3f, 0.4f);
    DrawBox(5, 6, 7, 8, 1, 0, 0, 1);
    DrawPoint(9, 10, 0, 1, 0, 1, 2);
    DrawLine(11, 12, 13, 14, 0, 0, 1, 1, 3);
    PushMatrix();
    Translate(15, 16, 17);
    Rotate(18);
    PopMatrix();
    Begin2D();
    WatchDrawing(nullptr);
    DrawBox(0, 0, 1, 1, 1, 1, 1, 1); // no watcher any more

    using K = DrawingCall;
    struct Expected {
        K::Kind kind;
        float x, y, x2, y2, w, h, z, angle, size;
        float rgba[4];
    };
    const Expected expected[] = {
        {K::Sprite, 1, 2, 0, 0, 3, 4, 0, 0, 0, {0.1f, 0.2f, 0.3f, 0.4f}},
        {K::Box, 5, 6, 0, 0, 7, 8, 0, 0, 0, {1, 0, 0, 1}},
        {K::Point, 9, 10, 0, 0, 0, 0, 0, 0, 2, {0, 1, 0, 1}},
        {K::Line, 11, 12, 13, 14, 0, 0, 0, 0, 3, {0, 0, 1, 1}},
        {K::Push, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
        {K::Translate, 15, 16, 0, 0, 0, 0, 17, 0, 0, {}},
        {K::Rotate, 0, 0, 0, 0, 0, 0, 0, 18, 0, {}},
        {K::Pop, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
        {K::Begin2D, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
    };
    ASSERT_EQ(Watched.size(), std::size(expected));
    for (std::size_t i = 0; i < Watched.size(); ++i) {
        SCOPED_TRACE(i);
        const DrawingCall& c = Watched[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.kind, e.kind);
        EXPECT_EQ(std::vector<float>({c.x, c.y, c.x2, c.y2, c.w, c.h, c.z, c.angle, c.size}),
                  std::vector<float>({e.x, e.y, e.x2, e.y2, e.w, e.h, e.z, e.angle, e.size}));
        EXPECT_EQ(std::vector<float>(c.rgba, c.rgba + 4), std::vector<float>(e.rgba, e.rgba + 4));
    }
    EXPECT_EQ(Watched[0].texture, 7);
}

// The watcher hears of Begin2D once the frame is set up, so a transform it sets there holds for
// the frame's drawing.
TEST_F(SpriteTest, AWatcherCanMoveTheFrameFromBegin2D)
{
    WatchDrawing([](const DrawingCall& call) {
        if (call.kind != DrawingCall::Begin2D) return;
        WatchDrawing(nullptr); // its own Translate is not watched
        Translate(50, 0, 0);
    });
    Begin2D();
    DrawBox(0, 0, 10, 10, 1, 0, 0, 1);
    WatchDrawing(nullptr);
    const Frame f = GrabFrame();
    EXPECT_EQ(f.At(55, 5), Red);
    EXPECT_EQ(f.At(5, 5), Black);
}

} // namespace
