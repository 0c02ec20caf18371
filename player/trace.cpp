// trace.cpp -- writes the per-tick state trace:
// T order row tick channel note instrument period periodOffset volume volumeOffset panning
// envVolume envPanning fadeout released voiceVolume finalPanning targetLeft targetRight
// stepInt stepFrac voice startOffset
#include "player/trace.h"

#include <cinttypes>

#include "player/module.h"
#include "player/song.h"

namespace {
std::FILE* TraceFile;
}

bool SetTraceFile(std::FILE* file)
{
    if (MixerThreadRuns()) return false;
    TraceFile = file;
    return true;
}

void TraceTickStep(int order, int row, int tick)
{
    if (!TraceFile) return;
    for (int c = 0; c < Player.channels; ++c) {
        const ChannelState& ch = Player.channel[c];
        const Voice& v = *ch.voice;
        std::uint64_t step = static_cast<std::uint64_t>(v.step);
        int which = static_cast<int>((ch.voice - Player.voices) & 1);
        std::fprintf(TraceFile,
                     "%" PRIu64 " %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %" PRIu32
                     " %" PRIu32 " %d %" PRIu32 "\n",
                     Player.tickSteps, order, row, tick, c, ch.note, ch.instrument, ch.period,
                     ch.periodOffset, ch.volume, ch.volumeOffset, ch.panning, ch.volumeEnv.value,
                     ch.panningEnv.value, ch.fadeout, ch.released ? 1 : 0, v.volume, v.finalPanning,
                     v.targetLeft, v.targetRight, static_cast<std::uint32_t>(step >> 32),
                     static_cast<std::uint32_t>(step), which, v.startOffset);
    }
}
