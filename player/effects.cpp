// effects.cpp -- the effect column, the extended effects and the volume column: first-tick and
// later-tick actions, chosen from tables with one row per effect.
#include <array>

#include "player/module.h"

namespace {

using EffectAction = void (*)(ChannelState&, SampleBlock*, int x, int y, int param);

// round(127 * sin(pi * i / 32)), i = 0..31
constexpr std::uint8_t HalfSine[32] = {0,   12,  25,  37,  49,  60,  71,  81,  90,  98,  106,
                                       112, 117, 122, 125, 126, 127, 126, 125, 122, 117, 112,
                                       106, 98,  90,  81,  71,  60,  49,  37,  25,  12};

// Bounds the period at 16777216 either way, far enough inside 32 bits that one more slide step, at
// most 4 * 255 = 1020, cannot overflow it.
constexpr std::int32_t PeriodBound = 1 << 24;

// Returns the wave's value at the current phase, scaled by depth, and only then advances the
// phase, so a sine just reset starts with 0. A cycle is 64 phases with the second half negated.
// Sine at phase 16 with depth 8 gives 127 * 8 >> 5 = 31; at phase 48 it gives -32, because the
// shift rounds down.
int WaveValue(std::uint8_t& phase, int speed, int depth, int waveform)
{
    int p = phase;
    int value;
    // Only the low two bits choose the shape, and 2 and 3 are both square. Bit 2 is left for
    // ResetWavePhases.
    switch (waveform & 3) {
    case 0:
        value = HalfSine[p & 31];
        if (p >= 32) value = -value;
        break;
    case 1: value = -(16 * p) - (p >= 32 ? 255 : 0); break; // ramp
    default: value = p < 32 ? 127 : -127; break;            // square
    }
    // The mask keeps the phase in 0..63, which the table lookup and the half-cycle tests rely on,
    // and carries the remainder over: phase 60 at speed 7 goes to 3.
    phase = static_cast<std::uint8_t>((p + speed) & 63);
    return (value * depth) >> 5;
}

// Writes an offset beside the period rather than changing the period itself, so the note's own
// pitch survives the vibrato. The low nibble of waveControl is the vibrato's waveform, the high
// one the tremolo's. The extra halving makes the sine peak at depth 8 come out as 15.
void VibratoStep(ChannelState& ch)
{
    ch.periodOffset =
        WaveValue(ch.vibratoPhase, ch.vibratoSpeed, ch.vibratoDepth, ch.waveControl & 15) >> 1;
    ch.flags |= FlagPitch;
}

void TremoloStep(ChannelState& ch)
{
    ch.volumeOffset =
        WaveValue(ch.tremoloPhase, ch.tremoloSpeed, ch.tremoloDepth, ch.waveControl >> 4);
    ch.flags |= FlagVolume;
}

// Moves the period towards the target by four units per unit of speed and stops exactly on it,
// from either side. With period 4000, target 3990 and speed 5 the step of 20 would reach 3980, so
// the period becomes 3990. Once there, further steps change nothing.
void TonePortaStep(ChannelState& ch)
{
    ch.flags |= FlagPitch;
    int d = 4 * ch.tonePortaSpeed;
    if (ch.period > ch.targetPeriod) {
        ch.period -= d;
        if (ch.period < ch.targetPeriod) ch.period = ch.targetPeriod;
    } else if (ch.period < ch.targetPeriod) {
        ch.period += d;
        if (ch.period > ch.targetPeriod) ch.period = ch.targetPeriod;
    }
}

// The high nibble wins when both are set: memory 0x35 adds 3 and ignores the 5. The effect
// column's slide and both combined effects share this memory.
void VolumeSlideStep(ChannelState& ch)
{
    int x = ch.volumeSlideMemory >> 4, y = ch.volumeSlideMemory & 15;
    if (x)
        ch.volume += x;
    else
        ch.volume -= y;
    ch.flags |= FlagVolume;
}

// Runs through a cycle of tremorOn + 1 audible ticks and tremorOff + 1 silent ones. With on 2 and
// off 1 the counter takes 0, 1, 2 audibly and 3, 4 silently, then returns to 0. Silence is an
// offset that cancels the volume, so the volume itself is kept for the next audible tick.
void TremorStep(ChannelState& ch)
{
    ch.flags |= FlagVolume;
    if (ch.tremorCounter > ch.tremorOn) ch.volumeOffset = -ch.volume;
    ch.tremorCounter = ch.tremorCounter > ch.tremorOn + ch.tremorOff
                           ? 0
                           : static_cast<std::uint8_t>(ch.tremorCounter + 1);
}

// Kinds 0 and 8 leave the volume as it is. The fractions truncate: kind 6 turns 50 into 33.
int RetrigVolume(int x, int v)
{
    switch (x) {
    case 1: return v - 1;
    case 2: return v - 2;
    case 3: return v - 4;
    case 4: return v - 8;
    case 5: return v - 16;
    case 6: return v * 2 / 3;
    case 7: return v / 2;
    case 9: return v + 1;
    case 10: return v + 2;
    case 11: return v + 4;
    case 12: return v + 8;
    case 13: return v + 16;
    case 14: return v * 3 / 2;
    case 15: return v * 2;
    default: return v;
    }
}

// Makes the row's note the goal of the slide instead of a new note: without the trigger and pitch
// flags the sounding sample plays on at its old pitch, and TonePortaStep moves it from there.
void TonePortaTarget(ChannelState& ch)
{
    ch.targetPeriod = ch.notePeriod;
    ch.flags &= static_cast<std::uint8_t>(~(FlagTrigger | FlagPitch));
}

// Moves the volume envelope to tick p, rebuilding the segment, slope and value that stepping would
// have reached. With points (0, 64) and (10, 32) and p = 5 the slope is -3.2 a tick and the value
// 48. The panning envelope stays where it is.
void EnvelopePosition(ChannelState& ch, int p)
{
    const InstrumentRecord* inst = ChannelInstrument(ch);
    // The loader turns off an envelope that has no points, so past this test the count is at least
    // 1 and the last point exists.
    if (!inst || !(inst->volumeType & EnvelopeOn)) return;
    const EnvelopePoint* pts = inst->volumePoints;
    int count = inst->volumeCount;
    int i = 1;
    // Stops at the first point at or after p, so the segment runs from point i - 1 to point i. A p
    // exactly on the last point is still inside the last segment; only a larger one finishes the
    // envelope, as does any p when there is a single point.
    while (i < count && pts[i].x < p)
        ++i;
    EnvelopeState& env = ch.volumeEnv;
    if (i - 1 >= count - 1) {
        env.finished = true;
        env.value = pts[count - 1].y;
        return;
    }
    env.finished = false;
    env.position = p;
    int dx = int(pts[i].x) - int(pts[i - 1].x);
    // Two points on the same tick would divide by zero, so they get a flat slope.
    env.slope = dx != 0 ? ((int(pts[i].y) - int(pts[i - 1].y)) << Fixed16_16FracBits) / dx : 0;
    // Worked out in 64 bits because the distance times the slope can exceed 32. When p lies before
    // the first point the line is extended backwards and may leave 0..64, hence the two limits
    // below.
    std::int64_t acc = (std::int64_t{pts[i - 1].y} << Fixed16_16FracBits) +
                       std::int64_t{p - pts[i - 1].x} * env.slope;
    if (acc < 0) acc = 0;
    if (acc > (std::int64_t{64} << Fixed16_16FracBits))
        acc = std::int64_t{64} << Fixed16_16FracBits;
    env.accumulator = static_cast<Fixed16_16>(acc);
    env.value = env.accumulator >> Fixed16_16FracBits;
    env.index = i;
}

// Starts the held-back note as a fresh one: full fadeout, the sample's volume, envelopes and
// auto-vibrato from the beginning. The sample must not be null.
void DelayedTrigger(ChannelState& ch, SampleBlock* smp)
{
    ch.fadeout = 65536;
    ch.volume = smp->volume;
    // A reset would zero the values the envelopes last gave. The volume one restarts as 64 if it
    // was 10 or more and as 0 otherwise, while the panning one keeps its value.
    int envValue = ch.volumeEnv.value > 9 ? 64 : 0;
    ch.volumeEnv = EnvelopeState{};
    ch.volumeEnv.value = envValue;
    int panValue = ch.panningEnv.value;
    ch.panningEnv = EnvelopeState{};
    ch.panningEnv.value = panValue;
    ch.autoVibratoCounter = 0;
    ch.autoVibratoPhase = 0;
    ch.released = false;
    ResetWavePhases(ch);
    ch.period = ch.notePeriod;
    ch.flags |= FlagPitch | FlagVolume | FlagTrigger;
    // Has to come last: the volume column may replace the sample's volume set above, and its tone
    // portamento takes back the trigger flag just raised.
    VolumeColumnFirstTick(ch);
}

// --- effect column, first tick --------------------------------------------------------------

void None(ChannelState&, SampleBlock*, int, int, int) {}
void PortaMemory(ChannelState& ch, SampleBlock*, int, int, int p)
{
    // A zero parameter repeats the last one given. The other memories in this table follow the
    // same rule.
    if (p) ch.portaMemory = static_cast<std::uint8_t>(p);
}
void TonePortaFirst(ChannelState& ch, SampleBlock*, int, int, int p)
{
    if (p) ch.tonePortaSpeed = static_cast<std::uint8_t>(p);
    TonePortaTarget(ch);
}
// The two nibbles are remembered separately, so 0x40 changes the speed and keeps the depth.
// Vibrato already moves on the first tick, whereas TremoloFirst only stores its values.
void VibratoFirst(ChannelState& ch, SampleBlock*, int x, int y, int)
{
    if (x) ch.vibratoSpeed = static_cast<std::uint8_t>(x);
    if (y) ch.vibratoDepth = static_cast<std::uint8_t>(y);
    VibratoStep(ch);
}
// The parameter belongs to the volume slide alone; the portamento goes on with the speed set
// earlier.
void TonePortaSlideFirst(ChannelState& ch, SampleBlock*, int, int, int p)
{
    if (p) ch.volumeSlideMemory = static_cast<std::uint8_t>(p);
    TonePortaTarget(ch);
}
void VibratoSlideFirst(ChannelState& ch, SampleBlock*, int, int, int p)
{
    if (p) ch.volumeSlideMemory = static_cast<std::uint8_t>(p);
    VibratoStep(ch);
}
void TremoloFirst(ChannelState& ch, SampleBlock*, int x, int y, int)
{
    if (x) ch.tremoloSpeed = static_cast<std::uint8_t>(x);
    if (y) ch.tremoloDepth = static_cast<std::uint8_t>(y);
}
void SetPanning(ChannelState& ch, SampleBlock*, int, int, int p)
{
    ch.panning = p;
    ch.flags |= FlagPanning;
}
void SampleOffset(ChannelState& ch, SampleBlock* smp, int, int, int p)
{
    // The parameter counts blocks of 256 samples: 0x10 starts at sample 4096.
    if (p) ch.offsetMemory = static_cast<std::uint32_t>(p) * 256;
    // The loader gives an unlooped sample a loop start of 0 and its whole length as loop length,
    // so this sum is the end of the playable data for both sorts.
    if (ch.offsetMemory < smp->loopStart + smp->loopLength) {
        ch.voice->startOffset = ch.offsetMemory;
    } else {
        // no note starts; the playing sample goes back to its start at the new pitch
        ch.flags &= static_cast<std::uint8_t>(~FlagTrigger);
        ch.voice->position = 0;
    }
}
void VolumeSlideMemory(ChannelState& ch, SampleBlock*, int, int, int p)
{
    if (p) ch.volumeSlideMemory = static_cast<std::uint8_t>(p);
}
void PositionJump(ChannelState&, SampleBlock*, int, int, int p)
{
    Player.nextOrder = p; // an order the song lacks plays as its first
    Player.nextRow = 0;
    // Tells a pattern break handled later in the same row to keep this order and change only the
    // row. A break handled earlier loses its row to the 0 above.
    Player.jumpThisRow = true;
}
void SetVolume(ChannelState& ch, SampleBlock*, int, int, int p) { ch.volume = p; }
void PatternBreak(ChannelState&, SampleBlock*, int x, int y, int)
{
    // The parameter is read as two decimal digits: 0x32 means row 32, not 50.
    Player.nextRow = 10 * x + y;
    if (!Player.jumpThisRow) Player.nextOrder = Player.order + 1;
}
void ExtendedFirst(ChannelState& ch, SampleBlock* smp, int x, int y, int p);
void ExtendedLater(ChannelState& ch, SampleBlock* smp, int x, int y, int p);
void SpeedOrTempo(ChannelState&, SampleBlock*, int, int, int p)
{
    // One effect serves two settings: 6 sets six ticks a row, 125 sets the tempo, and 32 is the
    // lowest tempo.
    if (p < 32)
        Player.speed = p;
    else
        Player.samplesPerTick = SamplesPerTickFor(p);
}
void GlobalVolume(ChannelState&, SampleBlock*, int, int, int p)
{
    Player.globalVolume = p < 64 ? p : 64;
}
void GlobalSlideMemory(ChannelState&, SampleBlock*, int, int, int p)
{
    if (p) Player.globalSlideMemory = static_cast<std::uint8_t>(p);
}
void KeyOff(ChannelState& ch, SampleBlock*, int, int, int) { ch.released = true; }
void SetEnvelopePosition(ChannelState& ch, SampleBlock*, int, int, int p)
{
    EnvelopePosition(ch, p);
}
void PanningSlideFirst(ChannelState& ch, SampleBlock*, int, int, int p)
{
    if (p) {
        ch.panningSlideMemory = static_cast<std::uint8_t>(p);
        ch.flags |= FlagPanning;
    }
}
void RetrigFirst(ChannelState& ch, SampleBlock*, int x, int y, int p)
{
    // Both nibbles are stored together when either is set, so 0x05 also clears the volume change.
    // TremorFirst treats its pair the same way.
    if (p) {
        ch.retrigVolume = static_cast<std::uint8_t>(x);
        ch.retrigInterval = static_cast<std::uint8_t>(y);
    }
}
void TremorFirst(ChannelState& ch, SampleBlock*, int x, int y, int p)
{
    if (p) {
        ch.tremorOn = static_cast<std::uint8_t>(x);
        ch.tremorOff = static_cast<std::uint8_t>(y);
    }
    TremorStep(ch);
}
// Moves the period by single units, a quarter of the fine portamento's step, with a separate
// memory for each direction. A high nibble other than 1 or 2 does nothing.
void ExtraFinePorta(ChannelState& ch, SampleBlock*, int x, int y, int)
{
    if (x == 1) {
        if (y) ch.extraFineUp = static_cast<std::uint8_t>(y);
        ch.period = BoundPeriod(std::int64_t{ch.period} - ch.extraFineUp);
    } else if (x == 2) {
        if (y) ch.extraFineDown = static_cast<std::uint8_t>(y);
        ch.period = BoundPeriod(std::int64_t{ch.period} + ch.extraFineDown);
    }
}

// --- effect column, later ticks -------------------------------------------------------------

void Arpeggio(ChannelState& ch, SampleBlock* smp, int x, int y, int p)
{
    // An empty effect column in an XM cell reads as arpeggio with parameter 0, so plain rows must
    // leave the pitch alone here.
    if (!p) return;
    int semis = 0;
    // Cycles through the base note, x and y. This runs on the later ticks only, so tick 1 plays x,
    // tick 2 plays y and tick 3 is back at the base note with offset 0.
    switch (Player.tick % 3) {
    case 1: semis = x; break;
    case 2: semis = y; break;
    default: break;
    }
    if (Player.linear)
        ch.periodOffset = semis * 64;
    else
        ch.periodOffset = NotePeriod(ch.noteIndex + semis, smp->finetune) -
                          NotePeriod(ch.noteIndex, smp->finetune);
    ch.flags |= FlagPitch;
}
void PortaUp(ChannelState& ch, SampleBlock*, int, int, int)
{
    // A smaller period is a higher pitch. The floor of 1 keeps a long slide from reaching zero or
    // below.
    std::int32_t p = ch.period - 4 * ch.portaMemory;
    ch.period = p < 1 ? 1 : p;
    ch.flags |= FlagPitch;
}
void PortaDown(ChannelState& ch, SampleBlock*, int, int, int)
{
    ch.period = BoundPeriod(std::int64_t{ch.period} + 4 * ch.portaMemory);
    ch.flags |= FlagPitch;
}
void TonePortaLater(ChannelState& ch, SampleBlock*, int, int, int) { TonePortaStep(ch); }
void VibratoLater(ChannelState& ch, SampleBlock*, int, int, int) { VibratoStep(ch); }
void TonePortaSlideLater(ChannelState& ch, SampleBlock*, int, int, int)
{
    TonePortaStep(ch);
    VolumeSlideStep(ch);
}
void VibratoSlideLater(ChannelState& ch, SampleBlock*, int, int, int)
{
    VibratoStep(ch);
    VolumeSlideStep(ch);
}
void TremoloLater(ChannelState& ch, SampleBlock*, int, int, int) { TremoloStep(ch); }
void VolumeSlideLater(ChannelState& ch, SampleBlock*, int, int, int) { VolumeSlideStep(ch); }
// Acts on the one volume shared by the whole song and holds it in 0..64: 62 with a slide of 5 ends
// at 64.
void GlobalSlideLater(ChannelState&, SampleBlock*, int, int, int)
{
    int x = Player.globalSlideMemory >> 4, y = Player.globalSlideMemory & 15;
    if (x)
        Player.globalVolume = Player.globalVolume + x > 64 ? 64 : Player.globalVolume + x;
    else
        Player.globalVolume = Player.globalVolume - y < 0 ? 0 : Player.globalVolume - y;
}
void PanningSlideLater(ChannelState& ch, SampleBlock*, int, int, int)
{
    int x = ch.panningSlideMemory >> 4, y = ch.panningSlideMemory & 15;
    if (x)
        ch.panning = ch.panning + x > 255 ? 255 : ch.panning + x;
    else
        ch.panning = ch.panning - y < 0 ? 0 : ch.panning - y;
    ch.flags |= FlagPanning;
}
void RetrigLater(ChannelState& ch, SampleBlock*, int, int, int)
{
    int y = ch.retrigInterval;
    // The zero test also guards the division. Interval 3 restarts the sample on ticks 3, 6 and so
    // on.
    if (y != 0 && Player.tick % y == 0) {
        ch.flags |= FlagTrigger;
        if (ch.retrigVolume != 0) {
            ch.flags |= FlagVolume;
            ch.volume = RetrigVolume(ch.retrigVolume, ch.volume);
        }
    }
}
void TremorLater(ChannelState& ch, SampleBlock*, int, int, int) { TremorStep(ch); }

// --- extended effects (E, x = high nibble) --------------------------------------------------

void FinePortaUp(ChannelState& ch, SampleBlock*, int, int y, int)
{
    if (y) ch.finePortaUp = static_cast<std::uint8_t>(y);
    // A single step on the row's first tick, in the same units of four as the normal slide, with a
    // memory of its own.
    ch.period = BoundPeriod(std::int64_t{ch.period} - 4 * ch.finePortaUp);
}
void FinePortaDown(ChannelState& ch, SampleBlock*, int, int y, int)
{
    if (y) ch.finePortaDown = static_cast<std::uint8_t>(y);
    ch.period = BoundPeriod(std::int64_t{ch.period} + 4 * ch.finePortaDown);
}
void VibratoWaveform(ChannelState& ch, SampleBlock*, int, int y, int)
{
    ch.waveControl = static_cast<std::uint8_t>((ch.waveControl & 0xF0) | y);
}
void SetFinetune(ChannelState&, SampleBlock* smp, int, int y, int)
{
    if (!IsEmptySample(smp))
        smp->finetune = static_cast<std::int8_t>(y); // stays with the sample for later notes
}
// Parameter 0 marks the start row and any other repeats from it y times, with row and counter kept
// per channel. For y = 2 the first pass sets the counter to 2 and jumps, the second lowers it to 1
// and jumps, the third reaches 0 and goes on: three plays in all.
void PatternLoop(ChannelState& ch, SampleBlock*, int, int y, int)
{
    if (y == 0) {
        ch.loopRow = Player.row;
    } else if (ch.loopCounter == 0) {
        ch.loopCounter = y;
        Player.nextRow = ch.loopRow;
    } else {
        ch.loopCounter -= 1;
        if (ch.loopCounter != 0) Player.nextRow = ch.loopRow;
    }
}
void TremoloWaveform(ChannelState& ch, SampleBlock*, int, int y, int)
{
    ch.waveControl = static_cast<std::uint8_t>((ch.waveControl & 0x0F) | (y << 4));
}
void FinePanning(ChannelState& ch, SampleBlock*, int, int y, int)
{
    ch.panning = y * 16;
    ch.flags |= FlagPanning;
}
void FineVolumeUp(ChannelState& ch, SampleBlock*, int, int y, int)
{
    // One signed memory serves both fine slides, and both subtract it. Up 3 stores -3 and so adds
    // 3; a zero parameter repeats whichever slide was stored last.
    if (y) ch.fineVolumeMemory = -y;
    ch.volume -= ch.fineVolumeMemory;
}
void FineVolumeDown(ChannelState& ch, SampleBlock*, int, int y, int)
{
    if (y) ch.fineVolumeMemory = y;
    ch.volume -= ch.fineVolumeMemory;
}
// Puts back the saved period, volume and panning and drops the flags, so the row's note stays
// unheard until NoteDelayLater reaches its tick.
void NoteDelayFirst(ChannelState& ch, SampleBlock*, int, int, int)
{
    ch.period = ch.savedPeriod;
    ch.volume = ch.savedVolume;
    ch.panning = ch.savedPanning;
    ch.flags = 0;
}
void PatternDelay(ChannelState&, SampleBlock*, int, int y, int)
{
    // Counted in ticks at the speed in force now: y = 2 at speed 6 gives 12.
    Player.patternDelay = y * Player.speed;
}
void Retrigger(ChannelState& ch, SampleBlock*, int, int y, int)
{
    // Takes its interval straight from the cell without a memory, and renews pitch and volume
    // along with the trigger, where RetrigLater raises the trigger and, at most, the volume.
    if (y != 0 && Player.tick % y == 0) ch.flags |= FlagPitch | FlagVolume | FlagTrigger;
}
void NoteCut(ChannelState& ch, SampleBlock*, int, int y, int)
{
    // Silences by volume only; the sample keeps running, so a later volume change makes it audible
    // again.
    if (Player.tick == y) {
        ch.volume = 0;
        ch.flags |= FlagVolume;
    }
}
void NoteDelayLater(ChannelState& ch, SampleBlock* smp, int, int y, int)
{
    if (Player.tick == y)
        DelayedTrigger(ch, smp);
    else
        ch.flags = 0;
}

// What each effect does on the first tick of its row and on the later ticks: the effect codes,
// then the extended kinds after them. Codes and kinds not listed do nothing.
struct EffectActions {
    // Both are called without a null test, so a slot with nothing to do must hold None.
    EffectAction first, later;
};
// The kind is a nibble and the table is indexed unchecked, so ExtendedCodes has to cover 0..15.
constexpr int ExtendedSlot(int kind) { return int{EffectCodes} + kind; }
constexpr std::size_t ActionSlots = std::size_t{EffectCodes} + std::size_t{ExtendedCodes};

constexpr std::array<EffectActions, ActionSlots> Actions = [] {
    std::array<EffectActions, ActionSlots> t{};
    // Fills every slot before the listed ones are set, which is what makes unknown codes harmless
    // to call.
    t.fill({None, None});
    t[EffectArpeggio] = {None, Arpeggio};
    t[EffectPortaUp] = {PortaMemory, PortaUp};
    t[EffectPortaDown] = {PortaMemory, PortaDown}; // one memory with portamento up
    t[EffectTonePorta] = {TonePortaFirst, TonePortaLater};
    t[EffectVibrato] = {VibratoFirst, VibratoLater};
    t[EffectTonePortaSlide] = {TonePortaSlideFirst, TonePortaSlideLater};
    t[EffectVibratoSlide] = {VibratoSlideFirst, VibratoSlideLater};
    t[EffectTremolo] = {TremoloFirst, TremoloLater};
    t[EffectSetPanning] = {SetPanning, None};
    t[EffectSampleOffset] = {SampleOffset, None};
    t[EffectVolumeSlide] = {VolumeSlideMemory, VolumeSlideLater};
    t[EffectPositionJump] = {PositionJump, None};
    t[EffectSetVolume] = {SetVolume, None};
    t[EffectPatternBreak] = {PatternBreak, None};
    t[EffectExtended] = {ExtendedFirst, ExtendedLater};
    t[EffectSpeedOrTempo] = {SpeedOrTempo, None};
    t[EffectGlobalVolume] = {GlobalVolume, None};
    t[EffectGlobalSlide] = {GlobalSlideMemory, GlobalSlideLater};
    t[EffectKeyOff] = {KeyOff, None};
    t[EffectEnvelopePos] = {SetEnvelopePosition, None};
    t[EffectPanningSlide] = {PanningSlideFirst, PanningSlideLater};
    t[EffectRetrig] = {RetrigFirst, RetrigLater};
    t[EffectTremor] = {TremorFirst, TremorLater};
    t[EffectExtraFinePorta] = {ExtraFinePorta, None};
    t[ExtendedSlot(ExtendedFinePortaUp)] = {FinePortaUp, None};
    t[ExtendedSlot(ExtendedFinePortaDown)] = {FinePortaDown, None};
    t[ExtendedSlot(ExtendedVibratoWaveform)] = {VibratoWaveform, None};
    t[ExtendedSlot(ExtendedFinetune)] = {SetFinetune, None};
    t[ExtendedSlot(ExtendedPatternLoop)] = {PatternLoop, None};
    t[ExtendedSlot(ExtendedTremoloWaveform)] = {TremoloWaveform, None};
    t[ExtendedSlot(ExtendedSetPanning)] = {FinePanning, None};
    t[ExtendedSlot(ExtendedRetrigger)] = {None, Retrigger};
    t[ExtendedSlot(ExtendedFineVolumeUp)] = {FineVolumeUp, None};
    t[ExtendedSlot(ExtendedFineVolumeDown)] = {FineVolumeDown, None};
    t[ExtendedSlot(ExtendedNoteCut)] = {None, NoteCut};
    t[ExtendedSlot(ExtendedNoteDelay)] = {NoteDelayFirst, NoteDelayLater};
    t[ExtendedSlot(ExtendedPatternDelay)] = {PatternDelay, None};
    return t;
}();

void ExtendedFirst(ChannelState& ch, SampleBlock* smp, int x, int y, int p)
{
    // The second lookup of an extended effect: the high nibble, which other effects take as a
    // value, picks the row here, and the low nibble is the argument.
    Actions[ExtendedSlot(x)].first(ch, smp, x, y, p);
}
void ExtendedLater(ChannelState& ch, SampleBlock* smp, int x, int y, int p)
{
    Actions[ExtendedSlot(x)].later(ch, smp, x, y, p);
}

} // namespace

// Takes 64 bits so that callers can widen before adding; a sum made in 32 bits could overflow
// before it got here.
std::int32_t BoundPeriod(std::int64_t period)
{
    if (period > PeriodBound) return PeriodBound;
    if (period < -PeriodBound) return -PeriodBound;
    return static_cast<std::int32_t>(period);
}

std::int32_t BoundPanning(std::int64_t panning)
{
    // The volume column's panning slides have no bound of their own; the voice bounds what it
    // uses. This only keeps endless slides from overflowing.
    constexpr std::int64_t Bound = 1 << 20;
    return static_cast<std::int32_t>(panning > Bound ? Bound : panning < -Bound ? -Bound : panning);
}

void ResetWavePhases(ChannelState& ch)
{
    // A waveform of 4 or more lets the vibrato run on across notes instead of restarting with each
    // one.
    if ((ch.waveControl & 15) < 4) ch.vibratoPhase = 0;
    if (static_cast<std::int8_t>(ch.waveControl) < 0x4F) ch.tremoloPhase = 0;
}

// The effect byte comes straight from the module and can hold any value, so codes past the table
// are ignored. The parameter goes along whole and split: 0x4A arrives as x = 4, y = 10. Some
// actions read the sample, so it must not be null.
void EffectFirstTick(ChannelState& ch, SampleBlock* sample)
{
    int p = ch.cell.param;
    if (ch.cell.effect < EffectCodes) Actions[ch.cell.effect].first(ch, sample, p >> 4, p & 15, p);
}

void EffectLaterTick(ChannelState& ch, SampleBlock* sample)
{
    int p = ch.cell.param;
    if (ch.cell.effect < EffectCodes) Actions[ch.cell.effect].later(ch, sample, p >> 4, p & 15, p);
}

namespace {

// The volume column's panning slide, on the first tick and on the later ones alike.
void SlidePanning(ChannelState& ch, int delta)
{
    ch.panning = BoundPanning(std::int64_t{ch.panning} + delta);
    ch.flags |= FlagPanning;
}

} // namespace

void VolumeColumnFirstTick(ChannelState& ch)
{
    int v = ch.cell.volume, y = v & 15;
    // 0x10..0x50 sets the volume to 0..64, so 0x30 gives 32. Tested as a range before the switch
    // because it spans several high nibbles.
    if (v >= 0x10 && v <= 0x50) {
        ch.volume = v - 0x10;
        return;
    }
    switch (v >> 4) {
    // The plain slides act here and again on each later tick; the fine ones below act on this tick
    // only.
    case VolumeSlideDown: ch.volume -= y; break;
    case VolumeSlideUp: ch.volume += y; break;
    case VolumeFineDown: ch.volume -= y; break;
    case VolumeFineUp: ch.volume += y; break;
    case VolumeVibratoSpeed: ch.vibratoSpeed = static_cast<std::uint8_t>(y); break;
    case VolumeVibratoDepth: ch.vibratoDepth = static_cast<std::uint8_t>(y); break;
    case VolumeSetPanning:
        ch.panning = y * 16;
        ch.flags |= FlagPanning;
        break;
    case VolumePanningLeft: SlidePanning(ch, -y); break;
    case VolumePanningRight: SlidePanning(ch, y); break;
    case VolumeTonePorta:
        // Scaled to the effect column's units, whose speed it shares: y = 4 stores 64, and the
        // largest, 240, still fits the byte.
        if (y) ch.tonePortaSpeed = static_cast<std::uint8_t>(y * 16);
        ch.targetPeriod = ch.notePeriod;
        ch.flags &= static_cast<std::uint8_t>(~FlagTrigger);
        break;
    default: break;
    }
}

void VolumeColumnLaterTick(ChannelState& ch)
{
    int v = ch.cell.volume, y = v & 15;
    switch (v >> 4) {
    case VolumeSlideDown:
        ch.volume -= y;
        ch.flags |= FlagVolume;
        break;
    case VolumeSlideUp:
        ch.volume += y;
        ch.flags |= FlagVolume;
        break;
    case VolumeVibratoDepth:
        // Stored even when zero, unlike in the effect column, so a depth of 0 here flattens the
        // vibrato.
        ch.vibratoDepth = static_cast<std::uint8_t>(y);
        VibratoStep(ch);
        break;
    case VolumePanningLeft: SlidePanning(ch, -y); break;
    case VolumePanningRight: SlidePanning(ch, y); break;
    case VolumeTonePorta: TonePortaStep(ch); break;
    default: break;
    }
}
