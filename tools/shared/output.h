// output.h -- the files the tools write, checked to the end: a new file is made under a
// temporary name in the same folder and renamed into place only when every write, the flush and
// the close succeeded, so a failed run leaves no partial file behind. Standard output is
// checked the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <vector>

struct Output {
    std::FILE* file = nullptr;
    std::string path;          // the name asked for
    std::string temporary;     // the name written to; empty when writing to path itself
    std::string destination;   // what the temporary file is renamed to (a link's target)
    bool stream = false;       // a pipe or the like: written in order, no going back
    std::uint64_t written = 0; // bytes written so far
    int error = 0;             // errno of the first failure, 0 while all is well
};

// For every tool that writes files, before it opens any: descriptors 0-2 are kept open (to
// /dev/null where they were closed, so that no file the tool opens takes their place), a write
// past the file size limit fails with "File too large" instead of ending the tool, and SIGINT,
// SIGTERM, SIGHUP and SIGPIPE remove the temporary files of the outputs still being written,
// say "TOOL: ended by SIGNAME" and end the tool with 128 + the signal. A signal the tool was
// started with ignored stays ignored (SIGPIPE then makes the write fail with "Broken pipe").
// Returns which of descriptors 0-2 were closed (bit 1 << n). Called again once the libraries
// that set handlers of their own have started, it puts the tool's back.
unsigned StartTool(const char* tool);

// Refuses a run whose outputs would overwrite one of its inputs or each other: an output that
// names the same file as an input or another output (also through a link, or a name not yet
// there in the same folder) makes the tool say "TOOL: OUTPUT is the same file as WHAT" and exit
// with code 2, before anything is written. Devices and pipes are not files and never clash.
void RefuseClashes(const char* tool, const std::vector<const char*>& inputs,
                   const std::vector<const char*>& outputs);

// Opens path for writing. A path that names something other than a file (a device such as
// /dev/null, a pipe) is written directly; anything else goes through a temporary file beside it.
// False with out.error set when it cannot.
bool OpenOutput(Output& out, const char* path);
// Writes bytes; after a failure it writes nothing more and keeps returning false.
bool WriteOutput(Output& out, const void* data, std::size_t bytes);
// Writes the 44-byte WAV header for frames stereo frames at the start of the file (a first
// placeholder, then the real count once they are written). A stream gets one header, written
// first, that leaves the sizes open (all ones), and nothing later. False when it cannot seek or
// write, or the count does not fit a WAV header.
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
// "TOOL: cannot write the standard output: REASON" and returns false. The reason is `error`
// where the caller kept the errno of the write that failed, else the flush's own.
bool FinishStdout(const char* tool, int error = 0);
