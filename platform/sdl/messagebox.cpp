// messagebox.cpp -- the SDL back end's modal message boxes, shown with no owner window
#include "platform/messagebox.h"
#include "platform/program.h"
#include "platform/sdl/video.h"

static int ShowBox(Uint32 flags, const char* caption, const char* text,
                   const SDL_MessageBoxButtonData* buttons, int count)
{
    SDL_MessageBoxData box{};
    box.flags = flags | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr; // no owner window
    box.title = caption;
    box.message = text;
    box.numbuttons = count;
    box.buttons = buttons;
    int pressed = -1;
    SignalsEndAtOnce(true); // the box waits in a loop of its own
    int shown = SDL_ShowMessageBox(&box, &pressed);
    SignalsEndAtOnce(false);
    return shown == 0 ? pressed : -1;
}

void ShowInfoBox(const char* caption, const char* text)
{
    StartVideo();
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0,
         "OK"},
    };
    ShowBox(SDL_MESSAGEBOX_INFORMATION, caption, text, ok, 1);
}

bool AskYesNo(const char* caption, const char* text)
{
    StartVideo();
    // Return answers Yes and Escape No, as with the system's own question boxes.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    return ShowBox(SDL_MESSAGEBOX_INFORMATION, caption, text, buttons, 2) == 1;
}
