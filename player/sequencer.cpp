// sequencer.cpp -- walks the song tick by tick: reads a row's cells on its first tick, triggers
// notes, runs envelopes, fadeout and auto-vibrato, and hands every channel to the voice mixer.
#include "player/module.h"
#include "player/song.h"
#include "player/trace.h"

// Advances the song by one tick per TickStep call, which MixBlock makes whenever samplesLeft has
// run down to 0. Tick 0 of a row moves to the chosen position, plays its cells and settles where
// the song goes afterwards; later ticks only carry envelopes and effects on. The choice waits in
// nextOrder and nextRow, -1 meaning not set, until the next tick 0. Player has no lock: PlayModule
// renders the first ring before the mixer thread starts, and from then on that thread does the
// stepping.
PlayerState Player;

namespace {

std::int16_t EmptyData[4];
// Channels without a usable sample share this one object, so ChannelSample never returns null and
// its callers read volume or finetune unchecked.
SampleBlock EmptySample = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, EmptyData};

// round(64 * sin(pi * i / 128)), i = 0..64
constexpr std::int8_t QuarterSine[65] = {
    0,  2,  3,  5,  6,  8,  9,  11, 12, 14, 16, 17, 19, 20, 22, 23, 24, 26, 27, 29, 30, 32,
    33, 34, 36, 37, 38, 39, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56,
    56, 57, 58, 59, 59, 60, 60, 61, 61, 62, 62, 62, 63, 63, 63, 64, 64, 64, 64, 64, 64};

// Null for an order outside the song or a pattern number the module lacks. CurrentRows then gives
// 0, so such an order plays one row of empty cells before NextRowOfTheSong moves on.
const PatternEntry* CurrentPattern()
{
    int order = Player.order;
    if (order < 0 || order >= Player.songLength) return nullptr;
    std::uint32_t p = Player.orderTable[order];
    return p < Player.patternCount ? &Player.patterns[p] : nullptr;
}

std::uint32_t CurrentRows()
{
    const PatternEntry* p = CurrentPattern();
    return p ? p->rows : 0;
}

Cell CellAt(int channel)
{
    const PatternEntry* p = CurrentPattern();
    if (!p || !p->cells || Player.row < 0 || static_cast<std::uint32_t>(Player.row) >= p->rows)
        return Cell{};
    return p->cells[static_cast<std::size_t>(Player.row) * Player.channels + channel];
}

void AutoVibrato(ChannelState& ch, const InstrumentRecord* inst)
{
    if (inst) {
        int phase = ch.autoVibratoPhase;
        int w;
        switch (inst->vibratoType) {
        case 0: {
            int i = phase & 127;
            // The table holds a quarter wave, so the second quarter is read backwards and the
            // second half negated: phase 100 gives i = 28 and w = 41, phase 228 gives -41.
            if (i > 64) i = 128 - i;
            w = QuarterSine[i];
            if (phase >= 128) w = -w;
            break;
        }
        case 1: w = phase < 128 ? 64 : -64; break;
        // Falls from 0 to -64 over phases 0 to 127, jumps to 64 at phase 128 and falls back
        // towards 0; the default case rises instead.
        case 2: w = (128 - ((phase - 128) & 255)) >> 1; break;
        default: w = (128 - ((128 - phase) & 255)) >> 1; break;
        }
        int a = w * inst->vibratoDepth;
        // The depth grows in over vibratoSweep ticks: with w = 64, depth 8 and sweep 4, counter 1
        // gives 512 * 1 / 4 = 128 and an offset of 2; the full 8 comes once the counter rests at
        // 4. A sweep of 0 skips the division and has full depth at once.
        if (inst->vibratoSweep != 0) a = a * ch.autoVibratoCounter / inst->vibratoSweep;
        ch.periodOffset += a >> 6;
        ch.autoVibratoCounter = ch.autoVibratoCounter + 1 < inst->vibratoSweep
                                    ? ch.autoVibratoCounter + 1
                                    : inst->vibratoSweep;
        ch.autoVibratoPhase = (phase + inst->vibratoRate) & 255;
    }
    ch.flags |= FlagPitch;
}

void StepVolumeEnvelope(ChannelState& ch, const InstrumentRecord* inst)
{
    StepEnvelope(ch.volumeEnv, inst->volumePoints, inst->volumeCount, inst->volumeSustain,
                 inst->volumeLoopStart, inst->volumeLoopEnd, inst->volumeType, ch.released);
    ch.flags |= FlagVolume;
}

void StepPanningEnvelope(ChannelState& ch, const InstrumentRecord* inst)
{
    StepEnvelope(ch.panningEnv, inst->panningPoints, inst->panningCount, inst->panningSustain,
                 inst->panningLoopStart, inst->panningLoopEnd, inst->panningType, ch.released);
    ch.flags |= FlagPanning;
}

void Fadeout(ChannelState& ch, const InstrumentRecord* inst)
{
    // From 65536, an instrument fadeout of 1024 reaches 0 after 64 released ticks and stays there.
    // Without an instrument nothing is subtracted.
    std::int64_t f = std::int64_t{ch.fadeout} - (inst ? inst->fadeout : 0);
    ch.fadeout = f < 0 ? 0 : static_cast<std::int32_t>(f);
}

void ProcessRow()
{
    Player.jumpThisRow = false;
    for (int c = 0; c < Player.channels; ++c) {
        ChannelState& ch = Player.channel[c];
        Cell cell = CellAt(c);
        ch.cell = cell;
        bool tonePorta = cell.effect == EffectTonePorta || cell.effect == EffectTonePortaSlide;
        // A tone portamento keeps the channel's instrument and note, so the sample looked up below
        // is the one already selected, and the new note is tuned by it.
        if (!tonePorta) {
            if (cell.instrument) ch.instrument = static_cast<std::uint8_t>(cell.instrument - 1);
            if (cell.note >= 1 && cell.note <= 96)
                ch.note = static_cast<std::uint8_t>(cell.note - 1);
        }
        SampleBlock* smp = ChannelSample(ch);
        ch.savedPeriod = ch.period;
        ch.savedVolume = ch.volume;
        ch.savedPanning = ch.panning;
        if (cell.effect != EffectTremolo && ch.previousEffect == EffectTremolo)
            ch.volume += ch.volumeOffset; // the last tremolo value stays in the volume
        // Overwritten only now, because the tremolo test above needs the previous row's effect and
        // offset.
        ch.previousEffect = cell.effect;
        ch.volumeOffset = 0;
        ch.periodOffset = 0;
        ch.flags = FlagPitch | FlagVolume;
        if (cell.note >= 1 && cell.note <= 96) {
            ch.noteIndex = static_cast<std::uint8_t>(cell.note - 1 + smp->relativeNote);
            ch.notePeriod = NotePeriod(ch.noteIndex, smp->finetune);
            // With a tone portamento or a volume column from 0xF0 up, the old period stays and
            // only notePeriod takes the new note's.
            if (!tonePorta && cell.volume < 0xF0) ch.period = ch.notePeriod;
            ch.flags |= FlagTrigger;
        }
        if (cell.instrument) {
            ch.volume = smp->volume;
            ch.panning = smp->panning;
            ch.fadeout = 65536;
            ch.volumeEnv = EnvelopeState{};
            ch.volumeEnv.value = 64;
            ch.panningEnv = EnvelopeState{};
            ch.panningEnv.value = 32;
            ch.autoVibratoCounter = 0;
            ch.autoVibratoPhase = 0;
            ch.released = false;
            ResetWavePhases(ch);
            ch.flags |= FlagVolume | FlagPanning;
        }
        VolumeColumnFirstTick(ch);
        // Set before the envelopes step, so a sustain hold ends and the fadeout begins on this
        // very tick.
        if (cell.note >= 97 || cell.effect == EffectKeyOff) ch.released = true;
        const InstrumentRecord* inst = ChannelInstrument(ch);
        // Without a volume envelope there is no curve to follow after a release, so the value
        // drops to 0 at once.
        if (inst && (inst->volumeType & EnvelopeOn))
            StepVolumeEnvelope(ch, inst);
        else if (ch.released)
            ch.volumeEnv.value = 0;
        if (inst && (inst->panningType & EnvelopeOn)) StepPanningEnvelope(ch, inst);
        if (ch.released) Fadeout(ch, inst);
        EffectFirstTick(ch, smp);
        AutoVibrato(ch, inst);
        UpdateVoice(ch, smp);
    }
}

void ProcessTick()
{
    for (int c = 0; c < Player.channels; ++c) {
        ChannelState& ch = Player.channel[c];
        SampleBlock* smp = ChannelSample(ch);
        const InstrumentRecord* inst = ChannelInstrument(ch);
        ch.volumeOffset = 0;
        ch.periodOffset = 0;
        ch.flags = 0;
        if (inst && (inst->volumeType & EnvelopeOn)) StepVolumeEnvelope(ch, inst);
        if (inst && (inst->panningType & EnvelopeOn)) StepPanningEnvelope(ch, inst);
        if (ch.released) {
            Fadeout(ch, inst);
            ch.flags |= FlagVolume;
        }
        VolumeColumnLaterTick(ch);
        EffectLaterTick(ch, smp);
        AutoVibrato(ch, inst);
        UpdateVoice(ch, smp);
    }
}

// Where the row after this one comes from, unless an effect of the row has set it.
void NextRowOfTheSong()
{
    if (static_cast<std::uint32_t>(Player.row) + 1 < CurrentRows()) {
        Player.nextRow = Player.row + 1;
    } else if (Player.order + 1 < Player.songLength) {
        Player.nextOrder = Player.order + 1;
        Player.nextRow = 0;
    } else if (Shared.playOnce.load(std::memory_order_relaxed)) {
        Player.endPending = true; // the last row still plays out
    } else {
        Player.nextOrder = Player.restart;
        Player.nextRow = 0;
    }
}

// Moves to the next row: a SetModuleOrder request if one came, else the song's own course.
void MoveToNextRow()
{
    // Taken and cleared in one step, so a request stored at the same moment is either used now or
    // kept for the next row. 0x00050000 means order 5, row 0, and it wins over a jump set by an
    // effect.
    std::uint32_t request = Shared.orderRequest.exchange(NoOrderRequest, std::memory_order_relaxed);
    if (request != NoOrderRequest) {
        Player.nextOrder = static_cast<int>(request >> 16);
        Player.nextRow = static_cast<int>(request & 0xFFFF);
    }
    // An order the song lacks, wherever it came from, plays as the song's first.
    if (Player.nextOrder >= 0)
        Player.order = Player.nextOrder < Player.songLength ? Player.nextOrder : 0;
    if (Player.nextRow >= 0) Player.row = Player.nextRow;
    Player.nextOrder = -1;
    Player.nextRow = -1;
    // A break or loop row that this pattern does not have starts the pattern at its top.
    if (static_cast<std::uint32_t>(Player.row) >= CurrentRows()) Player.row = 0;
}

} // namespace

bool IsEmptySample(const SampleBlock* sample) { return sample == &EmptySample; }

const InstrumentRecord* ChannelInstrument(const ChannelState& ch)
{
    if (ch.instrument >= Player.instrumentCount) return nullptr;
    return &Player.instruments[ch.instrument];
}

SampleBlock* ChannelSample(const ChannelState& ch)
{
    const InstrumentRecord* inst = ChannelInstrument(ch);
    if (!inst) return &EmptySample;
    std::uint8_t n = inst->sampleForNote[ch.note < 96 ? ch.note : 0];
    if (n >= SamplesPerInstrument || !inst->samples[n]) return &EmptySample;
    return inst->samples[n];
}

// env.index is the point being approached, env.position the tick count along x. Points (0,64) and
// (4,32) give 64, 56, 48, 40, 32 on successive ticks: the first reaches point 0 and sets a slope
// of -8 in 16.16 fixed point, the next three add it, and the fifth reaches the last point and
// finishes.
void StepEnvelope(EnvelopeState& env, const EnvelopePoint* points, int count, int sustain,
                  int loopStart, int loopEnd, int type, bool released)
{
    if (env.finished) return;
    if (env.index >= count) {
        env.position += 1;
        env.value = env.accumulator >> Fixed16_16FracBits;
        return;
    }
    if (env.position < points[env.index].x) {
        // Until the point is reached. The point counts as reached once the position is not
        // below it, so x values that go backwards cannot make the slope run on for ever.
        env.accumulator += env.slope;
        env.position += 1;
        env.value = env.accumulator >> Fixed16_16FracBits;
        return;
    }
    // Tested before the last-point check, so a loop that ends on the last point can go on. The
    // start point's value is taken in the same tick, in place of the end point's.
    if ((type & EnvelopeLoop) && env.index == loopEnd && loopStart < count) {
        env.index = loopStart;
        env.position = points[env.index].x;
    }
    int y = points[env.index].y;
    env.value = y;
    if (env.index == count - 1) {
        env.finished = true;
        return;
    }
    if ((type & EnvelopeSustain) && env.index == sustain && !released)
        return; // hold: the next tick reaches the same point again
    const EnvelopePoint& next = points[env.index + 1];
    int dx = int(next.x) - int(points[env.index].x);
    env.accumulator = y << Fixed16_16FracBits;
    // Two points at the same x get no slope; the next tick reaches the second one directly.
    env.slope = dx != 0 ? ((int(next.y) - y) << Fixed16_16FracBits) / dx : 0;
    env.index += 1;
    env.position += 1;
    env.value = env.accumulator >> Fixed16_16FracBits;
}

void TickStep()
{
    int tick = Player.tick;
    if (tick == 0) {
        // Checked before any SetModuleOrder request is taken, so a request made during the last
        // row does not revive the song.
        if (Player.endPending) {
            Player.ended = true;
            return;
        }
        MoveToNextRow();
        ProcessRow();
        // An effect that steers the song has to set nextRow, since that alone shows here that the
        // course is decided.
        if (Player.nextRow < 0) NextRowOfTheSong();
    } else {
        ProcessTick();
    }
    TraceTickStep(Player.order, Player.row, tick);
    Player.tickSteps += 1;
    Player.tick = tick + 1;
    // A row lasts speed + patternDelay ticks: speed 6 with a delay of 12 gives 18, and the cells
    // are read on the first alone.
    if (Player.tick >= Player.speed + Player.patternDelay) {
        Player.patternDelay = 0;
        Player.tick = 0;
    }
    // Taken after the row is processed, so a tick length changed by the row already holds for this
    // tick.
    Player.samplesLeft = Player.samplesPerTick;
}
