#!/bin/bash
# e2e_window_test.sh -- the real game on its own X server, played as a person would: the
# full-screen question, the captioned 800 x 600 window, Return, Escape and exit code 0; the
# window resized and its picture scaled; the "info" box; full screen on a screen without the
# mode (the desktop covered, the picture scaled) and where the mode exists; a screen too small
# for the window; screens without OpenGL; no display at all.
# Arguments: the build folder and the source folder.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
. "$SOURCE/tests/helpers/x11.sh"
. "$SOURCE/tests/helpers/game.sh"
"$py" -c "import PIL" 2>/dev/null || fail "$py has no PIL (python3-pil)"

# scaled WINDOW SHOT WHAT: takes shots of WINDOW (an id or root) until one shows the menu scaled
# (a loaded machine may take a while to draw the first frame at a new size), at most 10 s.
scaled() {
    local i
    for i in $(seq 20); do
        import -window "$1" "$2"
        "$py" "$SOURCE/tests/helpers/scaled_shot.py" "$2" "$E2E_TMP/menu.png" >"$E2E_TMP/scaled" 2>&1 &&
            return 0
        sleep 0.5
    done
    fail "$3: $(cat "$E2E_TMP/scaled")"
}


start_game() {
    "$GAME" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    GAME_PID=$!
}

press() {
    xdotool key --delay 100 "$1" 2>/dev/null
}

# A tap: down and up again at once, between two frames, which only the key latch sees.
tap() {
    xdotool key "$1" 2>/dev/null
}

expect_exit_zero() {
    local rc
    wait_exit "$GAME_PID" "${1:-20}"
    rc=$?
    GAME_PID=
    [ "$rc" = 0 ] || { cat "$E2E_TMP/err" >&2; fail "$2: exit code $rc, wanted 0"; }
}

# race_and_quit GEOMETRY WHAT: waits for the game window at GEOMETRY (a pattern of
# windows_titled), starts a race with Return, leaves it with Escape and expects exit code 0.
race_and_quit() {
    local win
    win=$(wait_window "$TITLE" "$1" 15) || fail "no window: $2"
    xdotool windowfocus --sync "$win" 2>/dev/null
    press Return
    sleep 0.5
    press Escape
    expect_exit_zero 20 "$2"
}

# ---------------------------------------------------------------------------------------------
echo "windowed: answer No, menu, Return, Escape"
start_xvfb 1024x768x24
start_game
answer "$TITLE" Escape
WIN=$(wait_window "$TITLE" '800x600\+' 15) || fail "no 800x600 window titled '$TITLE'"
INFO=$(xwininfo -id "$WIN")
echo "$INFO" | grep -q 'Width: 800$' || fail "client width is not 800"
echo "$INFO" | grep -q 'Height: 600$' || fail "client height is not 600"
# Centred on the 1024 x 768 screen.
echo "$INFO" | grep -q 'Absolute upper-left X:  112$' || fail "window not centred horizontally"
echo "$INFO" | grep -q 'Absolute upper-left Y:  84$' || fail "window not centred vertically"
[ "$(xdotool getwindowname "$WIN")" = "$TITLE" ] || fail "title is not '$TITLE'"
# Title bar and border, moving, resizing and maximising: no minimize or close box.
HINTS=$(xprop -id "$WIN" _MOTIF_WM_HINTS)
case $HINTS in *"= 0x3, 0x16, 0x4e, 0x0, 0x0") ;; *) fail "frame hints: $HINTS" ;; esac
! xprop -id "$WIN" WM_NORMAL_HINTS | grep -q 'maximum size' ||
    fail "the window cannot be resized: $(xprop -id "$WIN" WM_NORMAL_HINTS)"
xdotool windowfocus --sync "$WIN" 2>/dev/null
sleep 0.5
import -window "$WIN" "$E2E_TMP/menu.png"
# The menu is drawn on the clear colour (0.2, 0.1, 0.25).
P=$(pixel "$E2E_TMP/menu.png" 700 500)
case $P in 51,2[56],6[34]) ;; *) fail "menu background is $P, wanted the clear colour" ;; esac
# Resized wider than the picture's proportions: bars left and right; then taller: above and below.
# Moved to the corner first, so that the whole window stays on the screen for the shots.
xdotool windowmove --sync "$WIN" 0 0 2>/dev/null
for size in "1000 500" "600 700"; do
    xdotool windowsize --sync "$WIN" $size 2>/dev/null || fail "cannot resize to $size"
    scaled "$WIN" "$E2E_TMP/resized.png" "the window resized to $size"
done
xdotool windowsize --sync "$WIN" 800 600 2>/dev/null
sleep 0.3
tap Return
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on Return"
import -window "$WIN" "$E2E_TMP/race.png"
[ "$(pixel "$E2E_TMP/race.png" 700 500)" != "$P" ] || fail "a tap of Return did not start the race"
tap Escape
expect_exit_zero 20 "Escape in the race"

# ---------------------------------------------------------------------------------------------
echo "info: the info box comes first"
start_game info
answer QRNrequest Return
answer "$TITLE" Escape
race_and_quit '800x600\+' "after the info box"

# ---------------------------------------------------------------------------------------------
echo "full screen on a 1280 x 1024 screen, which offers no 800 x 600 mode"
start_xvfb 1280x1024x24
start_game
answer "$TITLE" Return
WIN=$(wait_window "$TITLE" '1280x1024\+0\+0' 15) || fail "full screen does not cover the desktop"
scaled root "$E2E_TMP/full.png" "full screen without the mode"
race_and_quit '1280x1024\+0\+0' "full screen without the mode"
[ ! -s "$E2E_TMP/err" ] || fail "full screen without the mode printed: $(cat "$E2E_TMP/err")"

# ---------------------------------------------------------------------------------------------
echo "a screen smaller than the window: shrunk to fit, picture scaled"
start_xvfb 720x480x24
start_game
answer "$TITLE" Escape
WIN=$(wait_window "$TITLE" '640x480\+' 15) ||
    fail "no 640x480 window: $(windows_titled "$TITLE")"
scaled root "$E2E_TMP/small.png" "the shrunk window"
race_and_quit '640x480\+' "the shrunk window"

# ---------------------------------------------------------------------------------------------
echo "full screen: an 800 x 600 screen"
start_xvfb 800x600x24
start_game
answer "$TITLE" Return
race_and_quit '800x600\+0\+0' "full screen"
stop_xvfb

# ---------------------------------------------------------------------------------------------
# Without GL the window cannot open: one line, exit code 1. The sound libraries run on their
# defaults here (no sound card), and what they would say stays off the terminal.
for screen in "1280x1024x8" "1024x768x24 -extension GLX"; do
    echo "no OpenGL: $screen"
    # shellcheck disable=SC2086
    start_xvfb $screen
    env -u ALSOFT_DRIVERS -u SDL_AUDIODRIVER "$GAME" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    GAME_PID=$!
    answer "$TITLE" Escape
    wait_exit "$GAME_PID" 20
    RC=$?
    GAME_PID=
    [ "$RC" = 1 ] || fail "no OpenGL ($screen): exit code $RC, wanted 1"
    [ "$(wc -l <"$E2E_TMP/err")" = 1 ] && grep -q '^frostrally: .*OpenGL' "$E2E_TMP/err" ||
        fail "no OpenGL ($screen): wanted one line naming OpenGL, got: $(cat "$E2E_TMP/err")"
done
stop_xvfb

# ---------------------------------------------------------------------------------------------
echo "no display"
# Each case: how the game is started (an env command line, split on |), and what its one line
# must say. No library may add lines of its own (libwayland while SDL probes for a desktop).
start_xvfb 1024x768x24 # a working display, for the driver that is asked to show nothing
nodisplay=(
    "env|-u|DISPLAY|-u|WAYLAND_DISPLAY|-u|SDL_VIDEODRIVER                 ::neither DISPLAY nor WAYLAND_DISPLAY"
    "env|-u|WAYLAND_DISPLAY|-u|SDL_VIDEODRIVER|DISPLAY=:97                ::cannot reach the desktop at DISPLAY=:97"
    "env|-u|WAYLAND_DISPLAY|-u|XDG_RUNTIME_DIR|SDL_VIDEODRIVER=wayland    ::cannot open a display: wayland"
    "env|SDL_VIDEODRIVER=dummy                                            ::SDL_VIDEODRIVER=dummy shows nothing"
)
for c in "${nodisplay[@]}"; do
    how="$(echo "${c%%::*}" | sed 's/ *$//')" want="${c#*::}"
    IFS='|' read -r -a prefix <<<"$how"
    "${prefix[@]}" "$GAME" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    GAME_PID=$!
    wait_exit "$GAME_PID" 20
    RC=$?
    GAME_PID=
    [ "$RC" = 1 ] || fail "no display ($how): exit code $RC, wanted 1"
    [ "$(wc -l <"$E2E_TMP/err")" = 1 ] && grep -q "^frostrally: .*$want" "$E2E_TMP/err" ||
        fail "no display ($how): wanted one line saying '$want', got: $(cat "$E2E_TMP/err")"
done
stop_xvfb

echo "PASS"
