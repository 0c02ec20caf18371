// batch_test.cpp -- boxes, points, lines and sprites piled up in a few rows, as the far road piles
// its slices up, drawn once collected into the engine's batches and once one by one (under a
// transform that moves nothing, which the engine draws at once): both pictures must be the same
// to the pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "tests/helpers/random_scene.h"
#include "tests/helpers/rgb_frame.h"

namespace {

// With `tower`, 1-pixel lines and sprites take turns in the same few columns, each needing a
// layer above the last: far more layers than the batch holds at once.
std::vector<ScenePrimitive> Scene(unsigned seed, bool tower)
{
    std::mt19937 random(seed);
    auto upTo = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<ScenePrimitive> scene;
    for (int i = 0; i < 400; ++i) {
        ScenePrimitive p{};
        const SceneKind kinds[] = {SceneKind::Box, SceneKind::WideLine, SceneKind::ThinLine,
                                   SceneKind::Point, SceneKind::Sprite};
        p.kind = kinds[tower ? (i % 2 ? 4 : upTo(5) ? 2 : 0) : upTo(20) == 0 ? 4 : upTo(4)];
        // Rows 100 to 108 only, so that nearly everything overlaps something; columns reach past
        // both edges of the picture.
        p.y = 100 + upTo(9);
        p.x = upTo(40) - 10 + (upTo(2) ? 760 : 0) * (upTo(3) == 0);
        if (tower) p.x = 300 + upTo(4);
        p.w = upTo(30) - 10;
        p.h = upTo(3);
        p.r = float(upTo(256)) / 255;
        p.g = float(upTo(256)) / 255;
        p.b = float(upTo(256)) / 255;
        p.a = 1;
        // Sprites from a few pixels to larger than the rows in use, some turned or distorted (by
        // the effects that look the same in every frame).
        const int size = upTo(4) == 0 ? 10 + upTo(30) : 2 + upTo(6);
        const int effects[] = {0, 0, 0, 6, 7, 99};
        p.effect = effects[upTo(6)];
        p.texture = upTo(2);
        p.sx = float(p.x) + 0.25f * float(p.h);
        p.sy = float(p.y - 4);
        p.sw = p.sh = float(size);
        scene.push_back(p);
    }
    return scene;
}

TEST(Batch, PiledUpPrimitivesKeepEveryPixel)
{
    OpenSceneDisplay("batch_test", 800, 600, false);
    // Half the texels see-through, so sprites cover only part of their square.
    const TextureHandle sprite[2] = {PatternTexture([](int x, int y) {
                                         return (x + y) % 2 ? Rgb{200, 100, 50} : Rgb{0, 0, 0};
                                     }),
                                     PatternTexture([](int x, int) {
                                         return x % 3 ? Rgb{40, 220, 90} : Rgb{0, 0, 0};
                                     })};
    for (unsigned seed = 1; seed <= 24; ++seed) {
        const std::vector<ScenePrimitive> scene = Scene(seed, seed > 20);
        const std::vector<std::uint8_t> batched = ScenePicture(scene, sprite, false, 800, 600);
        const std::vector<std::uint8_t> direct = ScenePicture(scene, sprite, true, 800, 600);
        long differing = 0;
        for (std::size_t i = 0; i < batched.size(); ++i)
            if (i % 4 != 3 && batched[i] != direct[i]) ++differing;
        EXPECT_EQ(differing, 0) << "scene " << seed;
    }
    CloseDisplay();
}

} // namespace
