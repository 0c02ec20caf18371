// random_scene.h -- random piles of the engine's primitives on a small picture, as the drawing
// calls that make them, and their drawing: the same scenes serve the pixel-grid model of the
// batch's placement and the GL tests that draw them batched and one by one
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine.h"

enum class SceneKind { Box, WideLine, ThinLine, Point, Sprite };

// One drawing call. Box: DrawBox(x, y, w, h). Lines: DrawLine(x, y, x + w, y) of width 2 or 1.
// Point: DrawPoint(x, y) of size 2. Sprite: DrawSprite(texture, sx, sy, sw, sh, effect) with the
// engine's effect angle at `angle`, tinted, alpha `a`.
struct ScenePrimitive {
    SceneKind kind;
    int x, y, w, h;
    float sx, sy, sw, sh;
    int effect, angle, texture;
    float r, g, b, a;
};

// Most scenes hold a few dozen primitives crowded into a few rows and columns somewhere on a
// width x height picture, often across its edges; every 40th is a pile of 200 to 1200 in a
// handful of columns, taller than the batch's layers.
std::vector<ScenePrimitive> RandomScene(std::uint32_t seed, int width, int height);

// The picture size the scenes are made for.
constexpr int SceneWidth = 96;
constexpr int SceneHeight = 64;

// Opens the scripted display, width x height, cleared to black, for a test program named
// `program` (a string that lives as long as the program); with `checkBatch` the engine draws
// every batch both ways as well and stops at the first differing pixel.
void OpenSceneDisplay(const char* program, int width, int height, bool checkBatch);

// Draws the scene with the engine's calls; a sprite takes textures[texture].
void DrawScene(const std::vector<ScenePrimitive>& scene, const TextureHandle textures[2]);
// The width x height pixels at the top left (4 bytes each, top row first) after the scene on a
// cleared frame: drawn as the engine batches it or one by one (under a transform that moves
// nothing, which the engine draws at once).
std::vector<std::uint8_t> ScenePicture(const std::vector<ScenePrimitive>& scene,
                                       const TextureHandle textures[2], bool oneByOne, int width,
                                       int height);
