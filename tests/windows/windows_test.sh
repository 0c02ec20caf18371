#!/bin/bash
# windows_test.sh -- the Windows edition under Wine, against the Linux edition: the cross-built
# unit tests; replay.exe and xmrender.exe giving the Linux tools' bytes; frostrally.exe on a
# private X server played as a person would (the "Fullscreen?" box, the captioned window with
# the menu, a race driven and left with Escape; full screen with and without an 800 x 600
# mode); the music it plays, recorded from a private PulseAudio server, frame for frame the
# module's render, and its sound effects at the Linux edition's level. One Wine prefix, one X
# server and one sound server serve the whole run; all of them end with it.
# Arguments: the cross-build folder, the Linux build folder, the source folder[, the parts to
# run (default: all)].
set -u
WIN=$(cd "$1" && pwd)
LINUX=$(cd "$2" && pwd)
SOURCE=$(cd "$3" && pwd)
shift 3
PARTS=" ${*:-package units outputs windowed full_screen_scaled full_screen_mode} "
. "$SOURCE/tests/helpers/x11.sh"
. "$SOURCE/tests/windows/wine.sh"

TITLE='.:frostrally:. .:VRK^TSL:.'
GAME=$WIN/game/frostrally.exe
py=/usr/bin/python3
[ -x "$py" ] || py=python3
export PYTHONDONTWRITEBYTECODE=1
for exe in "$GAME" "$WIN/tools/replay.exe" "$WIN/tools/xmrender.exe" "$LINUX/tools/replay" \
    "$LINUX/tools/xmrender"; do
    [ -f "$exe" ] || fail "no $exe"
done
# The Linux tools draw offscreen and play nothing.
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
unset ALSOFT_CONF
failed=()
cd "$E2E_TMP"

# part NAME [TRIES]: runs the function NAME in a subshell (a failure ends only that part, and
# ends the game and the recorders it started), up to TRIES times until it passes, and notes a
# failure.
part() {
    local try
    [[ $PARTS == *" $1 "* ]] || return 0
    for try in $(seq "${2:-1}"); do
        echo "--- $1${2:+ (try $try of $2)}"
        (
            trap '[ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null; stop_recording' EXIT
            "$1"
        ) && return 0
        wine_stop # what the game left behind
    done
    failed+=("$1")
}

make_prefix
start_pulse

# ---------------------------------------------------------------------------------------------
# What a Windows player gets: the game that is tested here and its text, and a game that needs
# no DLL beside it.
package() {
    local zip=$SOURCE/dist/frostrally-windows.zip dlls
    [ -f "$zip" ] || fail "no $zip"
    [ "$(unzip -Z1 "$zip" | sort | tr '\n' ' ')" = "frostrally.exe frostrally.txt " ] ||
        fail "the zip holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
    cmp <(unzip -p "$zip" frostrally.exe) "$GAME" || fail "the zip's frostrally.exe is not $GAME"
    unzip -p "$zip" frostrally.txt | grep -q $'^Escape (race) .*\r$' ||
        fail "the zip's text has no keys with Windows line ends"
    dlls=$(x86_64-w64-mingw32-objdump -p "$GAME" | awk '/DLL Name:/ { print toupper($3) }' | sort)
    echo "frostrally.exe imports" $dlls
    for dll in $dlls; do
        case $dll in
        KERNEL32.DLL | USER32.DLL | GDI32.DLL | MSVCRT.DLL | OPENGL32.DLL | GLU32.DLL | \
            WINMM.DLL | DSOUND.DLL | ADVAPI32.DLL | SHELL32.DLL | OLE32.DLL | API-MS-WIN-*) ;;
        *) fail "frostrally.exe needs $dll, which Windows does not bring" ;;
        esac
    done
}

# ---------------------------------------------------------------------------------------------
# The cross-built unit tests, run by ctest under Wine (the GL tests draw in a hidden window on
# the X server). A test that fails is run once more: now and then a program under Wine ends at
# once without a line (seen once in some twenty runs of this stage), and the same tests run
# natively in the Linux trees, under the sanitizers too.
units() {
    (cd "$WIN" && ctest -j2 --no-tests=error --timeout 300 --repeat until-pass:2) ||
        fail "unit tests under Wine"
}

# ---------------------------------------------------------------------------------------------
# text FILE: the file with the line ends of the Linux edition (a program's text output on
# Windows ends its lines with CR LF).
text() { tr -d '\r' <"$1"; }

# The tools' outputs, byte for byte the Linux edition's (text line ends aside).
outputs() {
    local scenery out name
    # Driving, braking, steering both ways and off the road, and standing still.
    printf '90 U\n40 UL\n60 UR\n30 -\n50 D\n120 UL\n60 U\n50 UR\n' >keys.txt
    for scenery in 1 2 3; do
        for out in linux windows; do
            mkdir -p "$out"
            if [ $out = linux ]; then
                set -- "$LINUX/tools/replay"
            else
                set -- wine "$WIN/tools/replay.exe"
            fi
            "$@" --scenery $scenery --keys keys.txt --frames 500 --state --events --slices 250 \
                --shot 0:$out/menu$scenery.png --shot 500:$out/race$scenery.png \
                >$out/replay$scenery.txt 2>$out/replay$scenery.err ||
                fail "$out replay of scenery $scenery: $(cat $out/replay$scenery.err)"
        done
        cmp <(text linux/replay$scenery.txt) <(text windows/replay$scenery.txt) ||
            fail "scenery $scenery: replay.exe's state, events and slices differ from replay's"
        for name in menu race; do
            cmp linux/$name$scenery.png windows/$name$scenery.png ||
                fail "scenery $scenery: replay.exe's picture of the $name differs"
        done
    done
    "$LINUX/tools/xmrender" "$SOURCE/assets/music.xm" linux/music.wav --seconds 20 \
        --trace linux/trace.txt >/dev/null 2>xmrender.err || fail "xmrender: $(cat xmrender.err)"
    wine "$WIN/tools/xmrender.exe" "$SOURCE/assets/music.xm" windows/music.wav --seconds 20 \
        --trace windows/trace.txt >/dev/null 2>xmrender.err ||
        fail "xmrender.exe: $(cat xmrender.err)"
    cmp linux/music.wav windows/music.wav || fail "xmrender.exe's WAV differs from xmrender's"
    cmp <(text linux/trace.txt) <(text windows/trace.txt) ||
        fail "xmrender.exe's trace differs from xmrender's"
}

# ---------------------------------------------------------------------------------------------
# The game under Wine on the X server. Its message box and its window are X windows with the
# game's title; the box is the one narrower than the picture.

# viewable_titled: "ID WxH+X+Y" of each window with the game's title that is on the screen.
viewable_titled() {
    local id geometry
    windows_titled "$TITLE" | while read -r id geometry; do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && echo "$id $geometry"
    done
}

# wait_titled AWK-CONDITION SECONDS: waits for a viewable window of the game's title whose
# width w and height h meet the condition; prints its id.
wait_titled() {
    local id
    for _ in $(seq $(($2 * 10))); do
        id=$(viewable_titled |
            awk "{ split(\$2, s, /[x+]/); w = s[1]; h = s[2] } $1 { print \$1; exit }")
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# start_game: frostrally.exe with its race report on; GAME_PID is set.
start_game() {
    FROSTRALLY_RACE_REPORT=1 wine "$GAME" >game.out 2>game.err &
    GAME_PID=$!
}

# answer KEY: answers the "Fullscreen?" box with KEY (Return: Yes, Escape: cancel, which is No).
# A key that closes the window on its way down is left held: it is let go at once.
answer() {
    local box
    box=$(wait_titled 'w < 800' 60) || fail "no box: $(viewable_titled) $(cat game.err)"
    for _ in $(seq 30); do
        xdotool key --window "$box" "$1" 2>/dev/null
        xdotool keyup "$1" 2>/dev/null
        for _ in $(seq 10); do
            xwininfo -id "$box" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
            sleep 0.1
        done
    done
    fail "the box did not take $1"
}

press() { xdotool key --delay 100 "$1" 2>/dev/null; }

# shot NAME: a picture of the whole screen.
shot() { import -window root "$1" 2>/dev/null; }

# picture CHECK ARG...: tests/windows/picture.py CHECK (or, for CHECK scaled,
# tests/helpers/scaled_shot.py) on a screenshot, tried for 10 s while the game draws its frames.
picture() {
    local check=("$SOURCE/tests/windows/picture.py" "$1" screen.png)
    [ "$1" = scaled ] && check=("$SOURCE/tests/helpers/scaled_shot.py" screen.png)
    for _ in $(seq 20); do
        shot screen.png
        "$py" "${check[@]}" "${@:2}" >picture.out 2>&1 && { cat picture.out; return 0; }
        sleep 0.5
    done
    cat picture.out >&2
    return 1
}

# finish WHAT: Escape ends the race with exit code 0.
finish() {
    local rc
    press Escape
    wait_exit "$GAME_PID" 30
    rc=$?
    GAME_PID=
    [ "$rc" = 0 ] || fail "$1: exit code $rc after Escape, wanted 0: $(cat game.err)"
}

# The menu as the game draws it (replay.exe's picture of the last menu frame) is the reference.
menu_reference() {
    [ -f menu.png ] && return 0
    wine "$WIN/tools/replay.exe" --scenery 1 --keys keys1.txt --shot 0:menu.png >/dev/null 2>&1 ||
        fail "replay.exe's picture of the menu"
}
printf '1 -\n' >keys1.txt

# The Linux edition's sound effects while the race stands still: OpenAL Soft's wave output of a
# replay at the game's pace (the engine idles at its lowest note).
effects_reference() {
    printf '[general]\ndrivers=wave\nfrequency=48000\nsample-type=int16\n[wave]\nfile=%s\n' \
        "$E2E_TMP/linux_effects.wav" >alsoft.conf
    printf '240 -\n' >idle.txt
    env -u ALSOFT_DRIVERS ALSOFT_CONF="$E2E_TMP/alsoft.conf" "$LINUX/tools/replay" --scenery 3 \
        --keys idle.txt --realtime >/dev/null 2>reference.err ||
        fail "the Linux effects: $(cat reference.err)"
}

# No: the captioned window with the menu; 3 and Return: the race, which the Escape that answered
# the box does not end; Up drives; Escape: exit code 0. Meanwhile the music is recorded from its
# own sink and the effects from another.
windowed() {
    local win at report scenery
    menu_reference
    "$LINUX/tools/xmrender" "$SOURCE/assets/music.xm" render.wav --seconds 15 >/dev/null \
        2>xmrender.err || fail "xmrender: $(cat xmrender.err)"
    effects_reference
    # Pictures of a standing start in each scenery, made before the recording: replay.exe plays
    # the sound effects too.
    for scenery in 1 2 3; do
        wine "$WIN/tools/replay.exe" --scenery $scenery --keys keys1.txt \
            --shot 1:start$scenery.png >/dev/null 2>&1 || fail "replay.exe's start of $scenery"
    done
    record cap music.raw
    record fx effects.raw
    start_game
    # Wine's DirectSound plays as one float stream from the start, before any sound.
    stream_to_fx float32le 60 || fail "no stream of sound effects: $(cat game.err)"
    answer Escape
    win=$(wait_titled 'w >= 800 && h > 600' 60) ||
        fail "no captioned window: $(viewable_titled) $(cat game.err)"
    at=$(picture menu menu.png) || fail "the window does not show the menu"
    echo "window $(viewable_titled | grep "^$win "), menu at $at"
    # shellcheck disable=SC2086
    set -- $at
    # The picture sits in the window below its caption, which Wine paints.
    local wx wy ww wh
    read -r wx wy ww wh < <(xwininfo -id "$win" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { print x, y, w, h }')
    [ "$1" -ge "$wx" ] && [ $(($1 + 800)) -le $((wx + ww)) ] && [ "$2" -ge $((wy + 15)) ] &&
        [ $(($2 + 600)) -le $((wy + wh)) ] ||
        fail "the menu at $at is not under a caption in the window of $ww x $wh at $wx $wy"
    "$py" "$SOURCE/tests/windows/picture.py" painted screen.png "$1" "$wy" 800 $(($2 - wy)) ||
        fail "the window's caption is not drawn"
    press 3
    press Return
    picture race menu.png "$@" || fail "Return did not start the race"
    # The engine idles for a while, then Up drives the car for 10 s. Standing at the start, the
    # race shows the mountain.
    shot standing.png
    "$py" "$SOURCE/tests/windows/picture.py" scenery standing.png "$@" 3 start1.png start2.png \
        start3.png || fail "3 did not choose the mountain"
    sleep 3
    kill -0 "$GAME_PID" 2>/dev/null || fail "the race ended by itself: the box's Escape reached it"
    # Long enough for 10.25 s of music, with time to spare for a slow start.
    xdotool keydown Up
    sleep 10
    xdotool keyup Up
    kill -0 "$GAME_PID" 2>/dev/null || fail "the race ended before Escape"
    finish "the windowed race"
    stop_recording
    # frostrally: race of S s: F frames, N steps, D dropped, segment I at P
    report=$(grep '^frostrally: race of' game.err) || fail "no race report: $(cat game.err)"
    echo "$report"
    echo "$report" | awk '{ exit !($(NF - 2) * 300 + $NF > 3000) }' ||
        fail "Up did not drive the car"
    local wrong=()
    "$py" "$SOURCE/tests/windows/music_match.py" music.raw render.wav 10 0.25 ||
        wrong+=("the music is not the module's")
    "$py" "$SOURCE/tests/windows/effect_level.py" effects.raw linux_effects.wav 0.5 3 1 ||
        wrong+=("the effects are not at the Linux edition's level")
    [ ${#wrong[@]} = 0 ] || fail "${wrong[*]}"
}

# screen_size: the X screen's size, WxH.
screen_size() { xdpyinfo | awk '/dimensions:/ { print $2; exit }'; }

# wait_screen WxH SECONDS: waits for the screen to have that size.
wait_screen() {
    for _ in $(seq $(($2 * 10))); do
        [ "$(screen_size)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# Yes on a screen without an 800 x 600 mode: a borderless window covers the screen with the
# picture scaled; the Return that answered the box does not leave the menu.
full_screen_scaled() {
    menu_reference
    start_game
    answer Return
    wait_titled 'w == 1280 && h == 1024' 60 >/dev/null ||
        fail "no window over the screen: $(viewable_titled) $(cat game.err)"
    picture scaled menu.png || fail "no scaled menu on the screen"
    # Still the menu a second later: the Return of the box is not the menu's.
    sleep 1
    shot screen.png
    "$py" "$SOURCE/tests/helpers/scaled_shot.py" screen.png menu.png >/dev/null ||
        fail "the menu went away: the box's Return reached it"
    press Return
    picture race menu.png || fail "Return did not start the race"
    finish "full screen without the mode"
}

# Yes where the screen has an 800 x 600 mode: the screen switches to it, and is put back after
# Escape.
full_screen_mode() {
    menu_reference
    xrandr --newmode 800x600_60 38.25 800 832 912 1024 600 603 607 624 -hsync +vsync &&
        xrandr --addmode screen 800x600_60 || fail "cannot add an 800x600 mode"
    start_game
    answer Return
    wait_screen 800x600 30 || fail "the screen stayed $(screen_size)"
    picture menu menu.png || fail "the switched screen does not show the menu"
    press Return
    picture race menu.png || fail "Return did not start the race"
    finish "full screen in the mode"
    wait_screen 1280x1024 10 || fail "the screen was left at $(screen_size)"
}

# One X server for everything: replay.exe draws offscreen in a hidden window.
start_xvfb 1280x1024x24
part package
part units
part outputs
# The music is recorded as it plays: on a machine whose every core is busy, Wine's own sound
# path can miss its turn and leave a gap (a stand-in that only loops one prepared buffer shows
# the same). Such a run is tried once more.
part windowed 2
part full_screen_scaled
part full_screen_mode

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAIL: ${failed[*]}"
    exit 1
fi
echo "PASS"
