#!/bin/bash
# e2e_exits_test.sh -- every way out of a running race on its own X server: Escape (exit code 0;
# one pressed in the menu does not count in the race), SIGTERM and SIGINT (a one-line message,
# 128 + signal; also while the first question waits), the X server killed (a one-line message,
# a non-zero code, no abort), and the window manager's close request, which does nothing. Each
# goes through the game's clean-up, so in the sanitizer tree none leaves a sanitizer report.
# Arguments: the build folder and the source folder.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
. "$SOURCE/tests/helpers/x11.sh"
. "$SOURCE/tests/helpers/game.sh"

export LSAN_OPTIONS="suppressions=$SOURCE/tests/helpers/lsan_system.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# race [KEY...]: starts the game, answers No, presses the KEYs in the menu, starts a race with
# Return and lets it run; GAME_PID and WIN are set.
# A shell started in the background begins with SIGINT ignored, which the game would inherit:
# the default is put back for it.
# With STDERR=closed the game starts with descriptor 2 closed; ARGS are the game's arguments.
launch() {
    if [ "${STDERR:-}" = closed ]; then
        (trap - INT && exec "$GAME" "$@" 2>&-) >"$E2E_TMP/out" &
    else
        (trap - INT && exec "$GAME" "$@") >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
    fi
    GAME_PID=$!
}

race() {
    # The windows of the game before are gone first, so that none of them is taken for ours.
    for _ in $(seq 50); do
        [ -z "$(windows_titled "$TITLE")" ] && break
        sleep 0.1
    done
    launch
    answer "$TITLE" Escape
    WIN=$(wait_window "$TITLE" '800x600\+' 15) || fail "no game window: $(windows_titled "$TITLE"; cat "$E2E_TMP/err")"
    xdotool windowfocus --sync "$WIN" 2>/dev/null
    xdotool key --delay 100 "$@" Return 2>/dev/null
    sleep 1.5 # the race and its music are running
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before the race${1:+ (menu keys $*)}: $(cat "$E2E_TMP/err")"
}

# ended WHAT CODE LINE: the game ended with CODE and said exactly LINE (nothing when empty).
ended() {
    local rc
    wait_exit "$GAME_PID" 30
    rc=$?
    GAME_PID=
    [ "$rc" = "$2" ] || fail "$1: exit code $rc, wanted $2: $(cat "$E2E_TMP/err")"
    [ "$(cat "$E2E_TMP/err")" = "$3" ] || fail "$1: wanted '$3' alone, got: $(cat "$E2E_TMP/err")"
}

start_xvfb 1024x768x24

echo "Escape pressed and let go in the menu does not end the race; Escape in the race does"
race Escape 3
xdotool key --delay 100 Escape 2>/dev/null
ended "Escape after one in the menu" 0 ""

echo "the window manager's close request does nothing; Escape ends with 0"
race
"$py" "$SOURCE/tests/helpers/close_request.py" "$WIN" || fail "cannot send the close request"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the close request ended the game"
xdotool windowfocus --sync "$WIN" 2>/dev/null
xdotool key --delay 100 Escape 2>/dev/null
ended "Escape" 0 ""

for sig in TERM INT; do
    echo "SIG$sig in the race"
    race
    kill -s "$sig" "$GAME_PID"
    ended "SIG$sig" $((128 + $(kill -l "$sig"))) "frostrally: ended by SIG$sig"
done

echo "SIGTERM while the full-screen question waits"
launch
wait_window "$TITLE" '[0-9]+x[0-9]+\+' 15 >/dev/null || fail "no question box"
kill -s TERM "$GAME_PID"
ended "SIGTERM at the question" 143 "frostrally: ended by SIGTERM"
# The box runs in a process of its own, which goes with the game.
for _ in $(seq 20); do
    [ -z "$(windows_titled "$TITLE")" ] && break
    sleep 0.1
done
[ -z "$(windows_titled "$TITLE")" ] || fail "the question box stayed after the game ended"

echo "the X server killed in the race"
race
stop_xvfb
ended "the X server killed" 1 "frostrally: lost the connection to the display"

# Started with standard error closed, the game keeps descriptor 2 for itself (on /dev/null), so
# the X connection cannot take it: its own lines would go into the X protocol stream, and a
# signal in the race would leave it hanging. With FROSTRALLY_DEBUG=1 it says more there.
for c in "TERM" "INT" "TERM 1"; do
    set -- $c
    echo "stderr closed${2:+, FROSTRALLY_DEBUG=1}: SIG$1 in the race"
    start_xvfb 1024x768x24
    if [ -n "${2:-}" ]; then STDERR=closed FROSTRALLY_DEBUG=1 race; else STDERR=closed race; fi
    kill -s "$1" "$GAME_PID"
    wait_exit "$GAME_PID" 30
    rc=$?
    GAME_PID=
    [ "$rc" = $((128 + $(kill -l "$1"))) ] || fail "stderr closed, SIG$1: exit code $rc"
done

# The display lost while a box waits: the box's process goes quietly, the game says one line.
for args in "" info; do
    echo "the X server killed while the ${args:-full-screen} box waits"
    start_xvfb 1024x768x24
    launch $args
    caption=$TITLE
    [ -z "$args" ] || caption=QRNrequest # the info box's
    wait_window "$caption" '[0-9]+x[0-9]+\+' 15 >/dev/null ||
        fail "no box: $(cat "$E2E_TMP/err")"
    sleep 0.5
    stop_xvfb
    ended "the X server killed at the box" 1 "frostrally: lost the connection to the display"
done

echo "PASS"
