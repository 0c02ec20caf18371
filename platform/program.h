// program.h -- the program's start and end: the command line, the final clean-up, the exit
// code and the signals that end it
#pragma once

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
