// testhooks.h -- what only the tests and the replay harness use: a virtual game controller,
// a watcher of the sound calls and what the sound device holds
#pragma once

// A virtual game controller, for tests of the real game's back end (SDL's virtual joystick; no
// device is needed and no video either).
enum PadControl {
    PadA,
    PadB,
    PadX,
    PadY,
    PadBack,
    PadStart,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    PadStickX,       // left stick, -32768 (left) to 32767 (right)
    PadStickY,       // left stick, -32768 (up) to 32767 (down)
    PadLeftTrigger,  // 0 (released) to 32767 (pulled)
    PadRightTrigger, // the same
};
// Plugs one in: its number, or -1 when none can be made. Seen from the next PumpEvents on.
int PlugVirtualPad();
// Sets a button (0 up, 1 down) or an axis; seen from the next PumpEvents on.
void SetVirtualPad(int pad, PadControl control, int value);
void UnplugVirtualPad(int pad);

// Watches the sound calls (the replay harness records them): StartSound reports
// ("start", number, looping), SetSoundFrequency ("frequency", number, hz). nullptr: none.
using SoundObserver = void (*)(const char* call, int number, int value);
void SetSoundObserver(SoundObserver observer);
// What OpenAL holds for sound `number` (for tests): the source's gain and pitch, whether it is
// playing and looping; the buffer's rate, bits and length in frames and the WAV's channels (a
// mono WAV may be held as two equal channels). False when the
// number holds no loaded sound (no device, or a WAV that did not load). Null pointers are skipped.
bool QuerySoundState(int number, float* gain, float* pitch, bool* playing, bool* looping);
bool QuerySoundFormat(int number, int* rate, int* channels, int* bits, int* frames);
// The play position of sound `number` in seconds from its start; false as above.
bool QuerySoundPosition(int number, float* seconds);
