// trace.h -- the per-tick state trace: one line per channel for every tick step, written after
// all channels of the tick were handed to UpdateVoice. Off unless a file is given.
#pragma once

#include <cstdio>

// Starts (file non-null) or stops the trace. The player only writes to it. The mixer thread
// writes it unguarded: false, with the trace unchanged, while a mixer thread runs (song.h).
bool SetTraceFile(std::FILE* file);
// Called by the sequencer at the end of each tick step with the order, row and tick it used.
void TraceTickStep(int order, int row, int tick);
