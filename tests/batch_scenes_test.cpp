// batch_scenes_test.cpp -- the random scenes of the placement's model test drawn in GL, once
// collected into the engine's batches and once one by one (under a transform that moves nothing,
// which the engine draws at once): both pictures must be the same to the pixel. The engine's own
// check (FROSTRALLY_CHECK_BATCH=1) is on as well, and compares every batch as it is drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/engine.h"
#include "tests/helpers/random_scene.h"
#include "tests/helpers/rgb_frame.h"

namespace {

TEST(BatchScenes, BatchedAsOneByOne)
{
    OpenSceneDisplay("batch_scenes_test", SceneWidth, SceneHeight, true);
    // Every other texel see-through, and one texture solid.
    const TextureHandle textures[2] = {PatternTexture([](int x, int y) {
                                           return (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
                                       }),
                                       SolidTexture({255, 255, 255})};
    int failures = 0;
    for (std::uint32_t seed = 1; seed <= 3000 && failures < 3; ++seed) {
        const std::vector<ScenePrimitive> scene = RandomScene(seed, SceneWidth, SceneHeight);
        const std::vector<std::uint8_t> batched =
            ScenePicture(scene, textures, false, SceneWidth, SceneHeight);
        const std::vector<std::uint8_t> direct =
            ScenePicture(scene, textures, true, SceneWidth, SceneHeight);
        for (std::size_t i = 0; i < batched.size(); ++i) {
            if (i % 4 == 3 || batched[i] == direct[i]) continue;
            const int pixel = int(i / 4);
            ADD_FAILURE() << "scene " << seed << ": pixel (" << pixel % SceneWidth << ", "
                          << pixel / SceneWidth << ") differs";
            ++failures;
            break;
        }
    }
    CloseDisplay();
}

} // namespace
