// program.cpp -- the console's requests that end the Windows edition (Ctrl+C, Ctrl+Break, the
// console closing, the session ending) and the same line and exit codes as the Linux signals
#include <atomic>
#include <cstdio>

#include "platform/program.h"
#include "platform/win32/system.h"

// The console's handler runs on a thread of its own; the main thread reads the request.
static std::atomic<int> PendingEnd{0};
static std::atomic<bool> EndAtOnce{false};

// What each console event stands for, in the numbers and names of the Linux signals: the exit
// code is 128 + number.
struct EndRequest {
    DWORD event;
    int number;
    const char* name;
};
static const EndRequest Requests[] = {
    {CTRL_C_EVENT, 2, "SIGINT"},          {CTRL_BREAK_EVENT, 21, "SIGBREAK"},
    {CTRL_CLOSE_EVENT, 1, "SIGHUP"},      {CTRL_LOGOFF_EVENT, 15, "SIGTERM"},
    {CTRL_SHUTDOWN_EVENT, 15, "SIGTERM"},
};

static const char* NameOf(int number)
{
    for (const EndRequest& r : Requests)
        if (r.number == number) return r.name;
    return "SIGTERM";
}

static void SayEndedBy(int number)
{
    std::fprintf(stderr, "frostrally: ended by %s\n", NameOf(number));
    std::fflush(stderr);
}

static BOOL WINAPI OnConsoleEvent(DWORD event)
{
    int number = 0;
    for (const EndRequest& r : Requests)
        if (r.event == event) number = r.number;
    if (number == 0) return FALSE;
    if (EndAtOnce.load()) {
        // The main thread waits in a modal box and is not coming back to look; nothing is
        // switched or started yet.
        SayEndedBy(number);
        ExitProcess(static_cast<UINT>(128 + number));
    }
    int none = 0;
    PendingEnd.compare_exchange_strong(none, number);
    // The system ends the process as soon as a close, log-off or shut-down handler returns: this
    // one waits for the main thread, which ends it through the final clean-up at its next frame.
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

void CatchEndSignals()
{
    static bool caught = false;
    if (caught) return;
    caught = true;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void SignalsEndAtOnce(bool atOnce)
{
    EndAtOnce.store(atOnce);
    // A request that came just before the box went up is not left waiting behind it.
    if (atOnce) EndOnSignal();
}

void EndOnSignal()
{
    int number = PendingEnd.load();
    if (number == 0) return;
    SayEndedBy(number);
    EndProgramWith(128 + number);
}
