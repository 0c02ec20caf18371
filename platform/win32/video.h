// video.h -- what the files of the Windows window back end share: window 0 and its device
// context, and the hand-over between the window, the pacing and the keyboard
#pragma once

#include "platform/win32/system.h"

// Window 0 and its device context, nullptr when it is not open.
HWND GameWindow();
HDC GameDeviceContext();
// Decides how frames are paced, once the GL context of window 0 exists.
void ChoosePacing();
// Reads the game controllers once more (PumpEvents does, every frame).
void PollPads();
// After a message box: the keys that answered it, and every press made while it was up, no
// longer count; a key still held from the box counts again once it has been let go.
void ForgetBoxKeys();
// The desktop's requests to end the program (the session ending) while windows are open.
void StartEnding();
