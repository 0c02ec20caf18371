// window.cpp -- window, GL context, keyboard and message boxes (scripted back end; work in progress)
#include "platform/platform.h"

void ShowInfoBox(const char*, const char*) {}
bool AskYesNo(const char*, const char*) { return false; }
bool SetFullscreenMode(int, int, int) { return false; }
void HideCursor() {}
bool OpenAppWindow(int, const char*, int, int, WindowStyle) { return false; }
void* NativeWindowOf(int) { return nullptr; }
void CloseAppWindow(int) {}
void CloseAllWindows() {}
void CreateGLContext(int) {}
void DeleteGLContext() {}
void PresentFrame() {}
void YieldProcessor() {}
void FocusAppWindow(int) {}
AppEvent PumpEvents() { return EventNone; }
int QueryKey(VirtualKey) { return 0; }
void RaiseThreadPriority() {}
void SleepMilliseconds(int) {}
std::uint32_t TickCount() { return 0; }
