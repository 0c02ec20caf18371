// output.h -- the files the tools write, checked to the end: a new file is made under a
// temporary name in the same folder and renamed into place only when every write, the flush and
// the close succeeded, so a failed run leaves no partial file behind. Standard output is
// checked the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct Output {
    std::FILE* file = nullptr;
    std::string path;        // the name asked for
    std::string temporary;   // the name written to; empty when writing to path itself
    std::string destination; // what the temporary file is renamed to (a link's target)
    int error = 0;           // errno of the first failure, 0 while all is well
};

// Opens path for writing. A path that names something other than a file (a device such as
// /dev/null, a pipe) is written directly; anything else goes through a temporary file beside it.
// False with out.error set when it cannot.
bool OpenOutput(Output& out, const char* path);
// Writes bytes; after a failure it writes nothing more and keeps returning false.
bool WriteOutput(Output& out, const void* data, std::size_t bytes);
// Writes the 44-byte WAV header for frames stereo frames at the start of the file (a first
// placeholder, then the real count once they are written). False when it cannot seek or write,
// or the count does not fit a WAV header.
bool WriteOutputWavHeader(Output& out, std::uint64_t frames);
// Flushes and closes, then renames the temporary file into place. On any failure, here or
// earlier, the temporary file is removed and false returned with out.error set.
bool FinishOutput(Output& out);
// The two halves of FinishOutput, for a tool that places several files only when all of them
// were written.
bool CloseOutput(Output& out);
bool PlaceOutput(Output& out);
// Closes and removes the temporary file: the output is not wanted after all.
void AbandonOutput(Output& out);
// Prints "TOOL: cannot write PATH: REASON" to standard error.
void ReportOutputError(const char* tool, const Output& out);

// A whole file written at once through the above; false with *error set (when given).
bool WriteWholeFile(const char* path, const void* data, std::size_t bytes, int* error);

// Flushes standard output and checks it for an earlier write error; on failure prints
// "TOOL: cannot write the standard output: REASON" and returns false.
bool FinishStdout(const char* tool);
