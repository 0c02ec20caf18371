// script.h -- controls of the scripted back end: the keys the next frames see, the answers of
// the message boxes, the size of the drawing surface, a hook before each presented frame, and
// the sound the scripted wave output "played". Used by the replay harness, the tests and tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/window.h"

// ---------------------------------------------------------------------------------------------
// Keyboard

// Holds or releases a key; a key that goes down is also latched until its next query.
void ScriptKeyDown(VirtualKey key, bool down);
// Holds exactly the keys whose bits (1 << VirtualKey) are set in mask, releasing the others.
void ScriptHoldKeys(std::uint32_t mask);
void ScriptReleaseAllKeys();
// The key went down and up again between two frames: only the latch sees it.
void ScriptTapKey(VirtualKey key);
// Releases every key and clears every latch.
void ScriptResetKeys();

// ---------------------------------------------------------------------------------------------
// Message boxes, display mode and window

struct ScriptedBox {
    bool question; // AskYesNo (true) or ShowInfoBox (false)
    std::string caption;
    std::string text;
};
// Every box asked for since the last ScriptClearBoxes, in order. None is shown.
const std::vector<ScriptedBox>& ScriptedBoxes();
void ScriptClearBoxes();
// The answer AskYesNo gives (default No) and whether SetFullscreenMode succeeds (default no).
void ScriptAnswerYes(bool yes);
void ScriptOfferFullscreen(bool offered);
// How often HideCursor was called, and the style window 0 was last opened with.
int ScriptHiddenCursorCount();
WindowStyle ScriptWindowStyle();

// With a tiny surface (set before the window opens) the GL drawable is 16 x 16 pixels whatever
// size is asked for: drawing still happens, but filling pixels costs next to nothing, for runs
// that want no picture.
void ScriptUseTinySurface(bool tiny);
// With a surface size (set before the window opens; 0 by 0 for the size asked for) the drawable
// has that size and says so, as a resized window does: the engine then scales its picture.
void ScriptUseSurfaceSize(int width, int height);
// Without drawing (set before the display opens) no GL context is made, so every GL call of the
// engine does nothing, as on a system where no context can be had. Even on a tiny surface the
// driver spends about 14 ms a frame on the road's state changes (line widths); runs that only
// want the state, the sound calls or the slices skip that.
void ScriptSkipDrawing(bool skip);

// Why the offscreen video, the window or its GL context could not be had ("" while nothing has
// failed). With quiet failures (set before the display opens) the reason is kept here only;
// otherwise it is also printed, as a line of the back end's own.
const std::string& ScriptVideoFailure();
void ScriptQuietVideoFailures(bool quiet);

// Called by PresentFrame just before the buffers are swapped, while the finished picture is
// still in the back buffer (nullptr: none).
void ScriptSetPresentHook(void (*hook)());
// Called by PresentFrame after every presented frame: the scripted wave output sets it to its
// step while it is open (nullptr: none), so that its device plays in step with the frames.
void ScriptSetWaveClock(void (*advance)());
// Frames presented since the program started.
std::uint32_t ScriptPresentedFrames();

// ---------------------------------------------------------------------------------------------
// Wave output

// The scripted device plays 800 stereo frames (3200 bytes) per presented frame while a loop is
// written. With capture on, those bytes are kept, in play order.
constexpr std::uint32_t ScriptWaveBytesPerFrame = 3200;
void ScriptCaptureAudio(bool on);
void ScriptClearCapturedAudio();
const std::vector<std::int16_t>& ScriptCapturedAudio();
// Writes the captured sound as a 48000 Hz 16-bit stereo PCM WAV file. False when it cannot,
// with no partial file left.
bool ScriptWriteCapturedWav(const char* path);
// Advances the scripted device by one frame's bytes (PresentFrame calls it through the wave
// clock while the device is open).
void ScriptAdvanceWaveOut();
