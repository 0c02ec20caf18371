// drawing_record.h -- the engine's drawing calls of a frame, recorded as the game makes them,
// and drawn again in straight GL, one run for each kind, as the floor a frame of the same
// primitives costs
//
// The recording watches the engine's drawing calls (WatchDrawing): the game and the engine
// behave and draw exactly as without it. Only plain sprites are recorded (race frames distort
// none): a distorted one stops the program.
#pragma once

#include <vector>

// A model-view change as the engine was asked for it: Translate(x, y, z) or Rotate(x).
struct TransformStep {
    bool rotate;
    float x, y, z;
};

struct RecordedPrimitive {
    enum Kind { Box, Line, Point, Sprite } kind;
    int texture;        // sprites
    float size;         // line width or point size
    float colour[4];    // as passed to the engine
    float corner[4][2]; // in pixels, after the model-view transform: box and sprite 4 corners
                        // (top-left, top-right, bottom-right, bottom-left), line 2 ends, point 1
    // Under a model-view transform: the coordinates as given to the engine (odd-width lines
    // already half a pixel up, as it draws them) and the steps since Begin2D that make it.
    float local[4][2];
    std::vector<TransformStep> steps;
};
using DrawingRecord = std::vector<RecordedPrimitive>;

// Appends every drawing call from now on to *into, until StopRecording.
void StartRecording(DrawingRecord* into);
void StopRecording();
// While on, Begin2D leaves the model-view transform marked as moved (by an identity translation),
// so that the engine draws every primitive at once, one by one, instead of collecting them.
void DrawOneByOne(bool on);

// Both draw after ClearScreen and Begin2D and leave the GL state as the engine expects it.
// In the order recorded: the same picture as the frame that was recorded.
void DrawRecordInOrder(const DrawingRecord& record);
// Each kind in one run: boxes, then lines (one run for each width), points (one for each size),
// and sprites (one run for each texture, in the order the textures first appear).
void DrawRecordByKind(const DrawingRecord& record);

// Prints, averaged over the frames, the count and on-screen pixel area of each kind; with
// `textures`, the sprites of each texture too.
void PrintRecordSummary(const char* label, const std::vector<DrawingRecord>& frames, bool textures);
