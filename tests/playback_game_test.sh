#!/bin/bash
# playback_game_test.sh -- the real game's music as it reaches the sound device: the game runs
# on its own X server with SDL's disk audio driver, which plays in real time into a file; from
# race start to Escape that file must hold the built-in module exactly as xmrender renders it,
# every block in order, without a gap, then a fade of 5 ms, and nothing but silence once the
# music has stopped.
# Arguments: the build folder and the source folder.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
. "$SOURCE/tests/helpers/x11.sh"

GAME=$BUILD/game/frostrally
XMRENDER=$BUILD/tools/xmrender
TITLE='.:frostrally:. .:VRK^TSL:.'
# PLAYBACK_RACE_SECONDS=600 makes this the ten-minute soak run.
RACE_SECONDS=${PLAYBACK_RACE_SECONDS:-6}
[ -x "$GAME" ] || fail "no game at $GAME"
[ -x "$XMRENDER" ] || fail "no xmrender at $XMRENDER"

"$XMRENDER" "$SOURCE/assets/music.xm" "$E2E_TMP/reference.wav" --seconds $((RACE_SECONDS + 20)) >/dev/null ||
    fail "xmrender failed"

export SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=disk
export SDL_DISKAUDIOFILE=$E2E_TMP/played.raw
start_xvfb 1024x768x24
"$GAME" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
GAME_PID=$!
box=$(wait_window "$TITLE" '[0-9]+x[0-9]+\+' 15) || fail "no full-screen question"
sleep 0.3
xdotool key --window "$box" Escape # No: a window
WIN=$(wait_window "$TITLE" '800x600\+' 15) || fail "no game window"
xdotool windowfocus --sync "$WIN" 2>/dev/null
sleep 0.5
[ ! -e "$SDL_DISKAUDIOFILE" ] || fail "the sound device was opened before the race"
xdotool key --delay 100 Return
sleep "$RACE_SECONDS"
xdotool key --delay 100 Escape
wait_exit "$GAME_PID" 20
RC=$?
GAME_PID=
[ "$RC" = 0 ] || { cat "$E2E_TMP/err" >&2; fail "exit code $RC"; }
[ -s "$SDL_DISKAUDIOFILE" ] || fail "nothing was played"

python3 - "$SDL_DISKAUDIOFILE" "$E2E_TMP/reference.wav" "$RACE_SECONDS" <<'PY' || exit 1
import sys

played = open(sys.argv[1], "rb").read()
wav = open(sys.argv[2], "rb").read()
race = float(sys.argv[3])
rate = 48000 * 4

# The samples of the reference WAV: walk its chunks to "data".
at, ref = 12, None
while at + 8 <= len(wav):
    size = int.from_bytes(wav[at + 4:at + 8], "little")
    if wav[at:at + 4] == b"data":
        ref = wav[at + 8:at + 8 + size]
        break
    at += 8 + size + (size & 1)
if ref is None:
    sys.exit("FAIL: the reference has no data chunk")

# Before the music the device played silence, from its opening until the ring was written.
start = played.find(ref[:4096])
while start >= 0 and start % 4:
    start = played.find(ref[:4096], start + 1)
if start < 0:
    sys.exit("FAIL: the start of the song is not in what the device played")
lead = played[:start]
if lead.count(0) != len(lead):
    sys.exit("FAIL: something other than silence before the song")
if start > rate // 2:
    sys.exit("FAIL: %.2f s of silence before the song" % (start / rate))

# Then the song, block after block, as long as it played.
music = played[start:]
same = 0
while same < len(music) and same < len(ref):
    n = min(4096, len(music) - same, len(ref) - same)
    if music[same:same + n] != ref[same:same + n]:
        while music[same] == ref[same]:
            same += 1
        break
    same += n
# The song ends with a fade of FADE frames: frame i after its start is the song's frame scaled
# by (FADE - i) / FADE, truncated towards zero, and silence follows. Its first frames may equal
# the song's, so the fade may begin a little before the first frame that differs.
FADE = 240
def sample(b, i):
    return int.from_bytes(b[2 * i:2 * i + 2], "little", signed=True)
def fades_from(f0):
    at = 4 * f0
    for i in range(2 * FADE):
        gain = FADE - i // 2
        r = sample(ref, at // 2 + i)
        want = abs(r) * gain // FADE * (1 if r >= 0 else -1)
        if at + 2 * i + 2 > len(music):
            return False # the file ends inside the fade: cut short, it clicks
        if sample(music, at // 2 + i) != want:
            return False
    rest = music[at + 4 * FADE:]
    return rest.count(0) == len(rest)
first = same // 4
if not any(fades_from(f0) for f0 in range(first, max(-1, first - FADE), -1)):
    sys.exit("FAIL: the song breaks off at %.3f s (byte %d) without its fade, or something "
             "other than silence follows" % (same / rate, same))
if same < (race - 1.5) * rate:
    sys.exit("FAIL: only %.2f s of the song in a %.0f s race" % (same / rate, race))
print("the device played %.2f s of the song after %.3f s of silence, identical to xmrender"
      % (same / rate, start / rate))
PY
echo "PASS"
