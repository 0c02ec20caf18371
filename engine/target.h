// target.h -- the offscreen picture the engine draws into when the window has another size than
// the display, and its scaling to the window on presenting (display.cpp's helper)
#pragma once

// At the start of a frame: draws into the offscreen target when the window's drawable is not
// the display's size (a scaled window, full screen on the desktop's own mode), straight into
// the window otherwise.
void ChooseFrameTarget();
// Before presenting: when the frame went into the target, scales it into the window, aspect
// kept, black bars beside it.
void ScaleTargetToWindow();
// Makes the picture being drawn the source of glReadPixels, and says which buffer to read.
unsigned ReadBufferOfFrame();
// Forgets the target, before its GL context goes.
void ReleaseFrameTarget();
