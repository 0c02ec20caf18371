// signals.cpp -- the POSIX signals that end the program (SIGINT, SIGTERM, SIGHUP) and the
// message box's process that goes with it
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "platform/program.h"

// Written by the signal handler, read by the main thread: lock-free words only.
static std::atomic<int> PendingSignal{0};
static std::atomic<bool> EndAtOnce{false};
static pid_t MainProcess = 0; // a process forked from it inherits the handler, not this value
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

static const int EndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Writes "frostrally: ended by SIGNAME" with calls that are safe inside a signal handler.
static void SayEndedBy(int sig)
{
    const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
    char line[48] = "frostrally: ended by ";
    std::size_t used = strlen(line);
    std::size_t length = strlen(name);
    memcpy(line + used, name, length);
    line[used + length] = '\n';
    ssize_t written = write(STDERR_FILENO, line, used + length + 1);
    (void)written;
}

// Kills the processes the main thread has started: the message box runs in one of its own,
// which would otherwise stay on the screen. Only calls that are safe inside a signal handler.
static void KillChildren()
{
    char path[64] = "/proc/self/task/";
    char digits[16];
    int n = 0;
    for (pid_t p = MainProcess; p > 0 && n < 15; p /= 10)
        digits[n++] = static_cast<char>('0' + p % 10);
    std::size_t at = strlen(path);
    while (n > 0)
        path[at++] = digits[--n];
    memcpy(path + at, "/children", 10);
    int fd = open(path, O_RDONLY);
    if (fd < 0) return;
    char list[256];
    ssize_t got = read(fd, list, sizeof list - 1);
    close(fd);
    pid_t child = 0;
    for (ssize_t i = 0; i < got; i++) {
        if (list[i] >= '0' && list[i] <= '9') {
            child = child * 10 + (list[i] - '0');
        } else {
            if (child > 0) kill(child, SIGKILL);
            child = 0;
        }
    }
    if (child > 0) kill(child, SIGKILL);
}

static void OnEndSignal(int sig)
{
    // A process forked by a library (the message box's) that gets the signal too, as from
    // Ctrl+C, leaves quietly: the game says its line once.
    if (getpid() != MainProcess) _exit(128 + sig);
    if (EndAtOnce.load(std::memory_order_relaxed)) {
        // Waiting in a modal box: the main thread is not coming back to look.
        KillChildren();
        SayEndedBy(sig);
        _exit(128 + sig);
    }
    int none = 0;
    PendingSignal.compare_exchange_strong(none, sig, std::memory_order_relaxed);
}

void CatchEndSignals()
{
    MainProcess = getpid();
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : EndSignals)
        sigaction(sig, &action, nullptr);
}

void SignalsEndAtOnce(bool atOnce)
{
    EndAtOnce.store(atOnce, std::memory_order_relaxed);
    // A signal that came just before the box went up is not left waiting behind it.
    if (atOnce) EndOnSignal();
}

void EndOnSignal()
{
    int sig = PendingSignal.load(std::memory_order_relaxed);
    if (sig == 0) return;
    SayEndedBy(sig);
    EndProgramWith(128 + sig);
}
