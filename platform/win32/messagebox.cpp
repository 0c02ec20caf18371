// messagebox.cpp -- the Windows edition's modal message boxes, shown with no owner window
#include "platform/messagebox.h"
#include "platform/program.h"
#include "platform/win32/video.h"

static int ShowBox(const char* caption, const char* text, UINT type)
{
    StartEnding();
    SignalsEndAtOnce(true); // the box waits in a loop of its own
    int answer = MessageBoxA(nullptr, text, caption, type | MB_SETFOREGROUND | MB_TASKMODAL);
    SignalsEndAtOnce(false);
    // The key that answered the box is not the game's.
    ForgetBoxKeys();
    return answer;
}

void ShowInfoBox(const char* caption, const char* text)
{
    ShowBox(caption, text, MB_OK | MB_ICONINFORMATION);
}

// Only Yes is Yes: No, Escape (IDCANCEL) and a box that could not be shown (0) are No.
bool AskYesNo(const char* caption, const char* text)
{
    return ShowBox(caption, text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
