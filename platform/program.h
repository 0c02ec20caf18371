// program.h -- the program's start and end: the command line, the final clean-up, the exit
// code and the signals that end it
#pragma once

// Keeps the command line for FirstArgument, after KeepStandardDescriptors. Called first by the
// main routine.
void InitPlatform(int argc, char** argv);
// Opens /dev/null on each of descriptors 0-2 that is closed, so that no file or connection the
// program opens later takes its place (the X connection on descriptor 2 would carry the
// program's own lines). Which were closed comes back as bits 1 << n.
unsigned KeepStandardDescriptors();
// The first command-line argument, "" when there is none.
const char* FirstArgument();

// The routine that the final clean-up runs (the game's shutdown releases). EndProgram runs it and
// ends the process with exit code 0; it is how a refused full-screen mode ends the program.
void SetFinalCleanup(void (*cleanup)());
[[noreturn]] void EndProgram();
// The same with another exit code: for a program that cannot run at all (no display).
[[noreturn]] void EndProgramWith(int code);
// True once EndProgramWith has begun: a failure met during the final clean-up (the display
// going with a program that ran out of memory) ends it without a second line.
bool ProgramEnding();
// From now on SIGINT, SIGTERM and SIGHUP end the program through the final clean-up: the
// signal is noted, and the next EndOnSignal says so in one line and ends with 128 + signal.
void CatchEndSignals();
// Ends the program as above when one of those signals has come; returns otherwise.
void EndOnSignal();
// While a modal box waits (atOnce true) the main thread cannot look for signals, so one ends
// the program at once, with the same line and code; nothing is switched or started yet then.
void SignalsEndAtOnce(bool atOnce);
