// window.h -- the display mode, the windows, their events and the OpenGL context
#pragma once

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
