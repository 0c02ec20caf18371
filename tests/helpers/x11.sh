# x11.sh -- shell helpers for the end-to-end tests: a private X server, finding windows by
# title, reading pixels of a screenshot, waiting for a process with a time limit.
# Sourced by tests/e2e_*_test.sh; every helper fails loudly rather than hanging.

E2E_TMP=$(mktemp -d)
XVFB_PID=
trap 'e2e_cleanup' EXIT

e2e_cleanup() {
    [ -n "${GAME_PID:-}" ] && kill "$GAME_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$E2E_TMP"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# start_xvfb WxHxD [OPTION...]: an X server of our own, given the options after the screen;
# the display number comes back through fd 3, which stays reliable with many servers starting
# at once. -noreset: by default the server starts over whenever its last client leaves, and a
# client whose connection it has taken but not yet set up is closed in that reset. With one
# client leaving as the next arrives (the start-up check and the game, one game and the next)
# XOpenDisplay then fails ("x11 not available"): 8% of 2000 such pairs did here, and none with
# the option. The wider the machine's load, the wider that window.
start_xvfb() {
    stop_xvfb
    rm -f "$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 "$@" -nolisten tcp -noreset 3>"$E2E_TMP/display" 2>"$E2E_TMP/xvfb.log" &
    XVFB_PID=$!
    for _ in $(seq 100); do
        if [ -s "$E2E_TMP/display" ]; then
            export DISPLAY=":$(head -n1 "$E2E_TMP/display")"
            # The number comes once the server listens; on a loaded machine the first clients
            # can still be turned away for a moment, so wait until one is taken.
            for _ in $(seq 100); do
                xwininfo -root >/dev/null 2>&1 && return 0
                sleep 0.1
            done
            break
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    cat "$E2E_TMP/xvfb.log" >&2
    fail "Xvfb did not start"
}

stop_xvfb() {
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
        XVFB_PID=
    fi
}

# windows_titled TITLE: the ids and geometries ("ID WxH+X+Y") of every window with that title.
windows_titled() {
    xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\"" '
        index($0, t) { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+/) print $1, $i }'
}

# wait_window TITLE [PATTERN] [SECONDS]: waits for a window with the title whose "WxH+X+Y"
# matches the grep pattern; prints its id.
wait_window() {
    local title=$1 pattern=${2:-.} seconds=${3:-15} line
    for _ in $(seq $((seconds * 10))); do
        line=$(windows_titled "$title" | grep -E " $pattern" | head -n1)
        if [ -n "$line" ]; then
            echo "${line%% *}"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# pixel FILE X Y: "R,G,B" of one pixel of a picture.
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)],%[fx:int(255*p{$2,$3}.g+0.5)],%[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# wait_exit PID SECONDS: the exit code of a child, or 124 after killing it when it overran.
wait_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            return $?
        fi
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 124
}
