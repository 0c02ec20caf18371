// platform.h -- the operating system behind the game: program, window, keyboard, message boxes,
// images, sounds, wave output, built-in resources and text conversion.
//
// Each facility with a device behind it has one back end per kind of run, and the build links
// exactly one of each (frostrally_link in the top CMakeLists.txt):
//   window, pacing, keyboard, message boxes: platform/sdl (the real game: SDL2 window, GL
//     context, keyboard) or platform/scripted (the replay harness, the tests and the tools:
//     scripted keys, offscreen GL, no frame pacing);
//   wave output: platform/sdl/waveout.cpp (an audio device) or platform/scripted/waveout.cpp
//     (one frame's bytes per presented frame);
//   sound effects: platform/openal/sound.cpp or platform/null/sound.cpp (silent).
// platform/common holds what every run shares: the program, clock, images, resources, text and
// the WAV format; platform/posix what only the Linux edition has (signals, the sound libraries'
// messages). The Windows edition (cmake/mingw-w64.cmake) has platform/win32 for the real game's
// back ends (Win32 window and WGL, GetAsyncKeyState and XInput, winmm, DirectSound, console
// requests) and a hidden window for the scripted one. Nothing outside platform/ can include
// SDL or OpenAL: the build keeps their headers from every other library.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Program

// Keeps the command line for FirstArgument. Called first by the main routine.
void InitPlatform(int argc, char** argv);
// The first command-line argument, "" when there is none.
const char* FirstArgument();

// The routine that the final clean-up runs (the game's shutdown releases). EndProgram runs it and
// ends the process with exit code 0; it is how a refused full-screen mode ends the program.
void SetFinalCleanup(void (*cleanup)());
[[noreturn]] void EndProgram();
// The same with another exit code: for a program that cannot run at all (no display).
[[noreturn]] void EndProgramWith(int code);
// From now on SIGINT, SIGTERM and SIGHUP end the program through the final clean-up: the
// signal is noted, and the next EndOnSignal says so in one line and ends with 128 + signal.
void CatchEndSignals();
// Ends the program as above when one of those signals has come; returns otherwise.
void EndOnSignal();
// While a modal box waits (atOnce true) the main thread cannot look for signals, so one ends
// the program at once, with the same line and code; nothing is switched or started yet then.
void SignalsEndAtOnce(bool atOnce);

// ---------------------------------------------------------------------------------------------
// Message boxes (modal, no owner window)

// One OK button. Returns when dismissed, at once when no box can be shown.
void ShowInfoBox(const char* caption, const char* text);
// Yes/No question: true for Yes. A box that cannot be shown counts as No.
bool AskYesNo(const char* caption, const char* text);

// ---------------------------------------------------------------------------------------------
// Display mode, windows and the OpenGL context

enum WindowStyle {
    // title bar and thin border, no system menu or close box, centred; the user may resize and
    // maximise it; on a screen too small for it, it opens shrunk to fit, aspect kept
    WindowCaptioned = 0,
    // borderless, at (0, 0), covering the screen: in the mode SetFullscreenMode switched to, or,
    // when it could not, the whole desktop in the mode it has
    WindowFullscreen = 1,
};

// Switches the screen to width x height at bits per pixel as a temporary change, undone on
// every way out of the program (its end, a signal, a lost display). False when the exact mode
// is not offered or the switch did not happen.
bool SetFullscreenMode(int width, int height, int bits);
// Hides the mouse cursor (once; it is never shown again).
void HideCursor();

// Opens window `number` (the game uses 0 only) with a client area of width x height.
bool OpenAppWindow(int number, const char* title, int width, int height, WindowStyle style);
// The native handle of the window, nullptr when it is not open.
void* NativeWindowOf(int number);
void CloseAppWindow(int number);
void CloseAllWindows();

// Creates an OpenGL compatibility context (double-buffered, 32-bit colour, 16-bit depth) on the
// window and makes it current. The real game's back end ends the program (a one-line message,
// exit code 1) when it cannot; elsewhere drawing then has no effect.
void CreateGLContext(int number);
void DeleteGLContext();
// The address of an OpenGL function of the current context's driver, nullptr when it has none.
void* GLFunction(const char* name);
// The size in pixels of the window's drawable, which the user may resize: 0 by 0 when the
// window is not open.
void QueryDrawableSize(int number, int* width, int* height);
// Presents the back buffer. The game advances one step per presented frame and its speeds are
// set for 60 steps a second, so presenting is paced to 60 frames a second (by vertical sync where
// the display runs at about 60 Hz, otherwise by a frame timer).
void PresentFrame();
// Gives up the rest of the time slice.
void YieldProcessor();
// Brings the window to the foreground with the keyboard focus.
void FocusAppWindow(int number);

// Events returned by PumpEvents.
enum AppEvent {
    EventNone = 0,
    EventCloseRequest = 1, // the system asked to close the window; the game ignores it
    EventOther = 2,
};
// Dispatches at most one pending event without waiting. Key states follow every key the system
// saw, however many events are still pending.
AppEvent PumpEvents();

// ---------------------------------------------------------------------------------------------
// Keyboard

enum VirtualKey {
    Key1,
    Key2,
    Key3,
    KeyReturn,
    KeyEscape,
    KeyLeft,
    KeyRight,
    KeyUp,
    KeyDown,
    VirtualKeyCount
};
// Non-zero when the key is down now or went down since the previous query of that key. On the
// real game's back end a game controller (any number, plugged in at any time) stands for the
// keys as well: D-pad and left stick the arrows, right trigger Up, left trigger Down, A and
// Start Return, Back Escape, X, Y and B the keys 1, 2 and 3.
int QueryKey(VirtualKey key);
// Presses made before now no longer count: every key's went-down-since-the-last-query report is
// cleared; a key held now still counts.
void ForgetKeyPresses();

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

// ---------------------------------------------------------------------------------------------
// Images: numbered pictures of 32 bits per pixel

// Decodes a BMP picture (4, 8 or 24 bits per pixel) into image `number`, replacing any image of
// that number. A picture that does not decode leaves no image of that number.
void DecodeBitmap(int number, const void* bmp, std::size_t size);
// Copies the w x h rectangle at (x, y) of image `source` into image `target` (replacing it).
void CopyImageRect(int source, int target, int x, int y, int w, int h);
void ReleaseImage(int number);
void ReleaseAllImages();
// Width and height of image `number`; 0 by 0 when there is none.
void QueryImageSize(int number, int* width, int* height);
// Pixel reading: ReadImagePixel gives 0x00BBGGRR, y = 0 is the top row; 0 outside the image.
void BeginImageRead(int number);
std::uint32_t ReadImagePixel(int x, int y);
void EndImageRead();

// ---------------------------------------------------------------------------------------------
// Sounds: numbered sound effects

// Opens the sound device. Without one, every sound is silent and the game runs on.
void InitSound();
// Loads a PCM RIFF WAVE image from memory as sound `number`. A WAV that does not load leaves a
// silent sound.
void LoadSound(int number, const void* wav, std::size_t size);
// Volume 0..100, linear in amplitude (v plays at 20*log10(v/100) dB); clamped.
void SetSoundVolume(int number, int volume);
// Stops, rewinds and plays the sound once or looping.
void StartSound(int number, bool looping);
// Plays the sound at hz samples per second (relative to its recorded rate).
void SetSoundFrequency(int number, int hz);
// Releases every sound and the device.
void ReleaseAllSounds();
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

// ---------------------------------------------------------------------------------------------
// Wave output: 48000 Hz, 16-bit, stereo, one looping buffer

// Opens the output device. False when there is none.
bool OpenWaveOut();
// Starts playing `bytes` bytes at `ring` round and round, until ResetWaveOut. The ring must stay
// valid and may be rewritten behind the play position, `blockBytes` at a time (a power of two
// that divides `bytes`): a device that plays ahead of real time waits for whole blocks. False on
// failure or when not open.
bool WriteWaveLoop(const void* ring, std::uint32_t bytes, std::uint32_t blockBytes);
// Bytes played since the loop was written (wraps at 2^32). It only moves past bytes the device
// has already taken, so everything behind it may be rewritten.
std::uint32_t WaveOutPosition();
// Stops playing; the ring is no longer read.
void ResetWaveOut();
void CloseWaveOut();
// The 44-byte header of a PCM WAV file in the wave output's format (48000 Hz, 16-bit, stereo)
// holding `frames` frames: for the programs that keep what they played or rendered.
constexpr int WaveFileHeaderBytes = 44;
void MakeWaveFileHeader(std::uint32_t frames, std::uint8_t header[WaveFileHeaderBytes]);

// Raises the calling thread to the highest priority granted without special rights.
void RaiseThreadPriority();
void SleepMilliseconds(int ms);
// Milliseconds since some fixed moment.
std::uint32_t TickCount();
// Seconds on the clock the race steps follow: wall time in the real game; on the scripted back
// end 1/60 s more for every presented frame, so that a scripted race runs one step a frame.
double StepClockSeconds();

// ---------------------------------------------------------------------------------------------
// Built-in resources: every file of assets/ is built into the executable

// Finds the built-in file `name` (for instance "sky.bmp"). False when there is none.
bool FindResource(const char* name, const std::uint8_t** data, std::size_t* size);
// The same by number: the files in name order, counted from 1.
bool FindResourceById(int id, const std::uint8_t** data, std::size_t* size);

// ---------------------------------------------------------------------------------------------
// Text

// Writes the decimal text of value (a minus sign first if negative) right-aligned in `width`
// characters, padded on the left with `pad`; a longer text keeps its first `width` characters.
// out must hold width + 1 bytes.
void IntToText(std::int32_t value, int width, char pad, char* out);
