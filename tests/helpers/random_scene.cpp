// random_scene.cpp -- the random scenes of primitives and their drawing
#include "tests/helpers/random_scene.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "platform/program.h"
#include "platform/scripted/script.h"

void OpenSceneDisplay(const char* program, int width, int height, bool checkBatch)
{
    static char* argv[] = {const_cast<char*>(program), nullptr};
    // putenv, which both editions' C libraries have (setenv is POSIX only).
    static char check[] = "FROSTRALLY_CHECK_BATCH=1";
    if (checkBatch) putenv(check);
    InitPlatform(1, argv);
    ScriptAnswerYes(false);
    InitEngine();
    OpenDisplay(width, height, "t");
    SetClearColor(0, 0, 0, 1);
}

std::vector<ScenePrimitive> RandomScene(std::uint32_t seed, int width, int height)
{
    std::mt19937 random(seed);
    auto upTo = [&](int n) { return int(random() % unsigned(n)); }; // 0..n-1
    auto between = [&](int low, int high) { return low + upTo(high - low + 1); };
    const bool pile = seed % 40 == 0;
    const int count = pile ? between(200, 1200) : between(1, 60);
    // The crowded part: anywhere from past the left or top edge to past the right or bottom one.
    const int fw = pile ? between(2, 8) : between(2, 40),
              fh = pile ? between(1, 6) : between(1, 20);
    const int fx = between(-fw / 2 - 4, width - fw / 2 + 4),
              fy = between(-fh / 2 - 4, height - fh / 2 + 4);
    // Of each kind, in some scenes none at all.
    int weight[5];
    for (int& w : weight)
        w = upTo(4) == 0 ? 0 : between(1, 4);
    if (weight[0] + weight[1] + weight[2] + weight[3] + weight[4] == 0) weight[upTo(5)] = 1;
    std::discrete_distribution<int> kind({double(weight[0]), double(weight[1]), double(weight[2]),
                                          double(weight[3]), double(weight[4])});
    std::vector<ScenePrimitive> scene;
    for (int i = 0; i < count; ++i) {
        ScenePrimitive p{};
        p.kind = SceneKind(kind(random));
        p.x = fx + between(-3, fw + 3);
        p.y = fy + between(-2, fh + 2);
        p.w = upTo(8) == 0 ? 0 : between(-fw - 4, fw + 4);
        // Heights -4 to 8 mostly, taller now and then; 2 rows high often, as the road's ground.
        const int heights = upTo(10);
        p.h = heights < 2 ? 2 : heights < 9 ? between(-4, 8) : between(9, 40);
        p.r = float(upTo(256)) / 255;
        p.g = float(upTo(256)) / 255;
        p.b = float(upTo(256)) / 255;
        p.a = 1;
        if (p.kind == SceneKind::Sprite) {
            // From a pixel or two to larger than the crowded part, mirrored when a side is
            // negative, at whole, half and odd positions, turned, distorted and swaying.
            const float quarter[] = {0, 0.25f, 0.5f, 0.75f, float(upTo(1000)) / 1000};
            const float size = upTo(4) == 0 ? float(between(8, 40)) : float(between(1, 8));
            p.sx = float(p.x) + quarter[upTo(5)];
            p.sy = float(p.y) - float(upTo(6)) + quarter[upTo(5)];
            p.sw = (upTo(8) == 0 ? -size : size) + quarter[upTo(5)];
            p.sh = (upTo(8) == 0 ? -size : size) * (upTo(3) == 0 ? 0.5f : 1.0f);
            const int effects[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 99};
            p.effect = effects[upTo(13)];
            p.angle = upTo(360);
            p.texture = upTo(2);
            if (upTo(30) == 0) p.a = 0.05f; // cut out whole by the alpha test
            if (upTo(400) == 0) p.sx = std::numeric_limits<float>::quiet_NaN();
        }
        scene.push_back(p);
    }
    return scene;
}

void DrawScene(const std::vector<ScenePrimitive>& scene, const TextureHandle textures[2])
{
    for (const ScenePrimitive& p : scene) {
        switch (p.kind) {
        case SceneKind::Box: DrawBox(p.x, p.y, p.w, p.h, p.r, p.g, p.b, 1); break;
        case SceneKind::WideLine: DrawLine(p.x, p.y, p.x + p.w, p.y, p.r, p.g, p.b, 1, 2); break;
        case SceneKind::ThinLine: DrawLine(p.x, p.y, p.x + p.w, p.y, p.r, p.g, p.b, 1, 1); break;
        case SceneKind::Point: DrawPoint(p.x, p.y, p.r, p.g, p.b, 1, 2); break;
        case SceneKind::Sprite:
            Engine.effectAngle = p.angle;
            DrawSprite(textures[p.texture], p.sx, p.sy, p.sw, p.sh, p.effect, p.r, p.g, p.b, p.a);
            break;
        }
    }
}

std::vector<std::uint8_t> ScenePicture(const std::vector<ScenePrimitive>& scene,
                                       const TextureHandle textures[2], bool oneByOne, int width,
                                       int height)
{
    ClearScreen();
    Begin2D();
    if (oneByOne) {
        PushMatrix();
        Translate(0, 0, 0);
    }
    DrawScene(scene, textures);
    if (oneByOne) PopMatrix();
    std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4);
    ReadFramePixels(0, 0, width, height, rgba.data());
    return rgba;
}
