#!/bin/bash
# e2e_replay_test.sh -- the replay harness as other tests and tools use it: state lines per race
# frame, sound events, road slices, pictures of the menu and a race frame, how the key script
# and --frames end the race, the same output on every run, refusal of bad arguments, and Ctrl+C
# or kill ending a long run.
# Arguments: the build folder and the source folder.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
. "$SOURCE/tests/helpers/x11.sh"

REPLAY=$BUILD/tools/replay
[ -x "$REPLAY" ] || fail "no replay at $REPLAY"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
cd "$E2E_TMP"

# state lines: frame speed lateral steer segmentIndex segmentPos distance oilTemp pose
field() { awk -v f="$1" -v n="$2" '$1 == f && NF == 9 { print $n }' state.txt; }

# ---------------------------------------------------------------------------------------------
echo "state, pictures and frame count"
printf '# warm up\n100 U\n\n50 UL\n100 UR\n50 -\n' >keys.txt
printf '3 U\n2 -\n' >short.txt
"$REPLAY" --scenery 2 --keys keys.txt --frames 300 --state --shot 0:menu.png --shot 300:race.png \
    >state.txt 2>err.txt || fail "replay failed: $(cat err.txt)"
[ "$(wc -l <state.txt)" = 300 ] || fail "wanted 300 state lines, got $(wc -l <state.txt)"
awk 'NF != 9 || $1 != NR { exit 1 }' state.txt || fail "state lines are not frames 1..300 of 9 fields"
awk '$9 < 0 || $9 > 12 { exit 1 }' state.txt || fail "a pose outside 0..12"
for shot in menu race; do
    [ "$(identify -format '%wx%h' $shot.png)" = 800x600 ] || fail "$shot.png is not 800x600"
done
# The menu shows its text on the clear colour (0.2, 0.1, 0.25).
for xy in "700 500" "10 590" "790 10"; do
    P=$(pixel menu.png $xy)
    case $P in 51,2[56],6[34]) ;; *) fail "menu pixel ($xy) is $P, wanted the clear colour" ;; esac
done
[ "$(pixel race.png 700 500)" != "$(pixel menu.png 700 500)" ] || fail "the race picture is the menu"

# A picture of a frame the race never reaches is an error, not a silent gap.
"$REPLAY" --scenery 1 --keys short.txt --shot 9:late.png >/dev/null 2>err.txt
[ $? = 1 ] && grep -q 'never came' err.txt && [ ! -e late.png ] ||
    fail "a shot past the last frame: $(cat err.txt)"

# ---------------------------------------------------------------------------------------------
echo "keys: U accelerates, D brakes at standstill, L and R steer"
printf '1 U\n' >u.txt
"$REPLAY" --scenery 1 --keys u.txt --state --events >state.txt || fail "replay U failed"
[ "$(wc -l <state.txt)" = 2 ] || fail "one U frame: wanted one event and one state line"
# From standstill: (0 + 0.8) * 0.994 = 0.7952, and the engine at 0.7952 * 250 + 8000 = 8198.8.
awk 'NR == 1 { exit !($0 == "1 enginehz 8199") }' state.txt || fail "first event: $(head -n1 state.txt)"
awk 'NR == 2 { d = $2 - 0.7952; exit !(d < 1e-6 && d > -1e-6) }' state.txt ||
    fail "speed after one U frame: $(sed -n 2p state.txt)"
for keys in "D 0 =" "L -1.41 <" "R 1.41 >"; do
    set -- $keys
    printf '1 %s\n' "$1" >k.txt
    "$REPLAY" --scenery 1 --keys k.txt --state >state.txt || fail "replay $1 failed"
    # One frame of steering: -/+1.5, then the decay 0.94.
    awk -v want="$2" '{ d = $4 - want; exit !(d < 1e-6 && d > -1e-6 && $2 == 0) }' state.txt ||
        fail "after one $1 frame: $(cat state.txt)"
done

# ---------------------------------------------------------------------------------------------
echo "the script's end, or --frames, ends the race"
for case in "none 5" "8 8" "2 2" "1 1"; do
    set -- $case
    if [ "$1" = none ]; then
        "$REPLAY" --scenery 3 --keys short.txt --state >state.txt || fail "replay failed"
    else
        "$REPLAY" --scenery 3 --keys short.txt --frames "$1" --state >state.txt || fail "replay failed"
    fi
    [ "$(wc -l <state.txt)" = "$2" ] || fail "--frames $1: wanted $2 frames, got $(wc -l <state.txt)"
done
# Frames past the script hold no key: the speed only falls.
"$REPLAY" --scenery 3 --keys short.txt --frames 8 --state >state.txt
awk 'NR > 3 && $2 > prev { exit 1 } { prev = $2 }' state.txt || fail "speed rose without Up"

# ---------------------------------------------------------------------------------------------
echo "slices of chosen frames"
"$REPLAY" --scenery 1 --keys keys.txt --frames 5 --slices 2 --slices 4 >slices.txt ||
    fail "replay --slices failed"
awk '$1 != "slice" || NF != 10 || ($2 != 2 && $2 != 4) || ($10 != 0 && $10 != 1) { exit 1 }' \
    slices.txt || fail "bad slice line: $(head -n3 slices.txt)"
[ "$(awk '$2 == 2' slices.txt | wc -l)" -gt 0 ] || fail "no slices of frame 2"
[ "$(awk '$2 == 4' slices.txt | wc -l)" -gt 0 ] || fail "no slices of frame 4"

# ---------------------------------------------------------------------------------------------
echo "the same run twice gives the same output"
"$REPLAY" --scenery 2 --keys keys.txt --frames 200 --state --events >a.txt
"$REPLAY" --scenery 2 --keys keys.txt --frames 200 --state --events >b.txt
cmp -s a.txt b.txt || fail "two runs differ"

# ---------------------------------------------------------------------------------------------
echo "the music the race played"
# 150 frames of 800 stereo frames: 2.5 s of 48 kHz sound, the song from its start exactly as
# rendering it offline gives it.
"$REPLAY" --scenery 1 --keys keys.txt --frames 150 --audio race.wav || fail "replay --audio failed"
[ "$(stat -c %s race.wav)" = $((44 + 150 * 3200)) ] || fail "race.wav is $(stat -c %s race.wav) bytes"
"$BUILD/tools/xmrender" "$SOURCE/assets/music.xm" offline.wav --seconds 3 >/dev/null ||
    fail "xmrender failed"
cmp -s <(tail -c +45 race.wav) <(tail -c +45 offline.wav | head -c $((150 * 3200))) ||
    fail "the captured music differs from the offline rendering"

# ---------------------------------------------------------------------------------------------
echo "bad arguments"
printf '2 UX\n' >bad.txt
for args in "--keys keys.txt" "--scenery 1" "--scenery 4 --keys keys.txt" \
    "--scenery 1 --keys missing.txt" "--scenery 1 --keys bad.txt" \
    "--scenery 1 --keys keys.txt --frames x" "--scenery 1 --keys keys.txt --shot 3" \
    "--scenery 1 --keys keys.txt --bogus"; do
    "$REPLAY" $args >/dev/null 2>err.txt
    RC=$?
    [ "$RC" = 2 ] || fail "'$args': exit code $RC, wanted 2"
    grep -q '^replay: ' err.txt || fail "'$args': no message"
done

# ---------------------------------------------------------------------------------------------
echo "Ctrl+C and kill end a long replay"
printf '100000000 U\n' >long.txt
for sig in TERM INT; do
    # A shell without job control starts background commands with Ctrl+C ignored.
    env --default-signal=INT "$REPLAY" --scenery 1 --keys long.txt --frames 100000000 \
        >/dev/null 2>err.txt &
    PID=$!
    sleep 1
    kill -s $sig $PID
    for _ in $(seq 50); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done
    if kill -0 $PID 2>/dev/null; then
        kill -9 $PID
        fail "replay still running 5 s after SIG$sig"
    fi
    wait $PID
    RC=$?
    WANT=$((128 + $(kill -l $sig)))
    [ "$RC" = "$WANT" ] || fail "SIG$sig: exit code $RC, wanted $WANT"
done

echo "PASS"
