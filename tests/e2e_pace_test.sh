#!/bin/bash
# e2e_pace_test.sh -- the real game on its own X server with the software renderer held to 2
# threads, Up held for a few seconds: frames are presented at no more than 60 a second, and the
# race keeps 60 steps a second of wall time however many of them a frame has to run.
# Arguments: the build folder and the source folder.
set -u
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
. "$SOURCE/tests/helpers/x11.sh"
. "$SOURCE/tests/helpers/game.sh"

export LP_NUM_THREADS=2 FROSTRALLY_RACE_REPORT=1

start_xvfb 1024x768x24
"$GAME" >"$E2E_TMP/out" 2>"$E2E_TMP/err" &
GAME_PID=$!
answer "$TITLE" Escape
WIN=$(wait_window "$TITLE" '800x600\+' 15) || fail "no game window"
xdotool windowfocus --sync "$WIN" 2>/dev/null
sleep 0.5
xdotool key --delay 100 Return 2>/dev/null
START=$(date +%s.%N)
xdotool keydown Up 2>/dev/null
sleep 5
xdotool keyup Up 2>/dev/null
xdotool key --delay 100 Escape 2>/dev/null
END=$(date +%s.%N)
wait_exit "$GAME_PID" 20 || { cat "$E2E_TMP/err" >&2; fail "the game did not end on Escape"; }
GAME_PID=

# frostrally: race of S s: F frames, N steps, D dropped, segment I at P
REPORT=$(grep '^frostrally: race of' "$E2E_TMP/err") || { cat "$E2E_TMP/err" >&2; fail "no race report"; }
echo "$REPORT"
read -r SECONDS_RUN FRAMES STEPS DROPPED < <(echo "$REPORT" |
    sed -E 's/.*race of ([0-9.]+) s: ([0-9]+) frames, ([0-9]+) steps, ([0-9]+) dropped.*/\1 \2 \3 \4/')
"$py" - "$SECONDS_RUN" "$FRAMES" "$STEPS" "$DROPPED" "$START" "$END" <<'EOF' || fail "pace: $REPORT"
import sys
seconds, frames, steps, dropped, start, end = (float(v) for v in sys.argv[1:])
wall = end - start
# The race's own clock is wall time: it ran about as long as the keys were held.
if not (wall - 1.5 <= seconds <= wall + 1.5):
    sys.exit(f"the race ran {seconds:.2f} s of its clock in {wall:.2f} s of wall time")
fps, sps = frames / seconds, steps / seconds
print(f"{fps:.1f} frames a second, {sps:.1f} steps a second")
# Never faster than 60 presented frames a second, and drawing all the while.
if not (5 <= fps <= 62):
    sys.exit(f"{fps:.1f} frames a second")
# 60 steps a second of wall time: those run, and those whose time frames slower than 8 steps
# gave up (the race then runs slow rather than jump; a loaded machine has such frames). One step
# a frame fails this unless the frames come at about 60 a second.
print(f"{sps:.1f} steps a second run, {dropped / seconds:.1f} given up")
if not (54 <= (steps + dropped) / seconds <= 64):
    sys.exit(f"{(steps + dropped) / seconds:.1f} steps a second run or given up")
# Steps are given up only by frames that took longer than 8 steps.
if dropped > 0 and frames / seconds > 40:
    sys.exit(f"{dropped:.0f} steps given up at {fps:.1f} frames a second")
EOF
echo "PASS"
