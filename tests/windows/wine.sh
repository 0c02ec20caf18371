# wine.sh -- shell helpers for running the Windows edition under Wine: a private Wine prefix made
# once, a private PulseAudio server whose null sinks record what is played, pressing keys and
# answering the game's message boxes, and ending every process started here by its id, also on
# failure. Sourced after tests/helpers/x11.sh (whose E2E_TMP, fail and wait helpers it uses).

PULSE_PID=
PULSE_DIR=$E2E_TMP/pulse
RECORDERS=()
trap 'wine_cleanup' EXIT

export WINEPREFIX=$E2E_TMP/prefix WINEDEBUG=-all
# No Mono or Gecko prompts, and no menu entries or file associations written into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine's sound goes to our server only: without this its PulseAudio client could start one of
# the user's own.
export PULSE_SERVER=unix:$PULSE_DIR/native

# wine_processes: the ids of Wine's processes (its server, services and programs) that run in our
# prefix, found by their executable and the prefix in their environment.
wine_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        case $(readlink "/proc/$pid/exe" 2>/dev/null) in /usr/lib/wine/*) ;; *) continue ;; esac
        tr '\0' '\n' <"$environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
    done
}

# wine_stop: ends Wine's server and every process left in the prefix.
wine_stop() {
    local pid
    [ -d "$WINEPREFIX" ] || return 0
    wineserver -k 2>/dev/null
    timeout 20 wineserver -w 2>/dev/null
    for pid in $(wine_processes); do kill -9 "$pid" 2>/dev/null; done
}

wine_cleanup() {
    local pid
    for pid in "${RECORDERS[@]}"; do kill "$pid" 2>/dev/null; done
    wine_stop
    if [ -n "$PULSE_PID" ]; then
        kill "$PULSE_PID" 2>/dev/null
        wait "$PULSE_PID" 2>/dev/null
    fi
    e2e_cleanup
}

# make_prefix: a fresh prefix for this run, set up for tests: a crash ends the program instead
# of waiting on a dialog, and windows are not left to a window manager (there is none: without
# this each closed window costs 2 s, a message box answers late and keys follow the pointer).
make_prefix() {
    wine wineboot -i >"$E2E_TMP/wineboot.log" 2>&1 || {
        cat "$E2E_TMP/wineboot.log" >&2
        fail "wineboot failed"
    }
    wineserver -w
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null &&
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null ||
        fail "cannot set up the prefix"
    # Started once for all the programs of the run, so each starts at once.
    wineserver -p
}

# start_pulse: a PulseAudio server of our own with two null sinks at the music's format, cap (the
# default) and fx, each recordable through its monitor. Without norewinds a sink rewinds what it
# has mixed ahead when a stream starts, and its monitor loses the first second of the stream
# (any client's, paplay's as well).
start_pulse() {
    mkdir -p "$PULSE_DIR"
    XDG_RUNTIME_DIR=$PULSE_DIR HOME=$PULSE_DIR pulseaudio --daemonize=no --exit-idle-time=-1 -n \
        -L "module-null-sink sink_name=cap format=s16le rate=48000 channels=2 norewinds=1" \
        -L "module-null-sink sink_name=fx format=s16le rate=48000 channels=2 norewinds=1" \
        -L "module-native-protocol-unix socket=$PULSE_DIR/native auth-anonymous=1" \
        >"$PULSE_DIR/log" 2>&1 &
    PULSE_PID=$!
    for _ in $(seq 200); do
        pactl info >/dev/null 2>&1 && return 0
        kill -0 "$PULSE_PID" 2>/dev/null || break
        sleep 0.1
    done
    cat "$PULSE_DIR/log" >&2
    fail "PulseAudio did not start"
}

# record SINK FILE: records the sink's monitor as raw 16-bit stereo at 48 kHz until the end.
record() {
    parec -d "$1.monitor" --format=s16le --rate=48000 --channels=2 --raw >"$2" &
    RECORDERS+=($!)
}

stop_recording() {
    local pid
    for pid in "${RECORDERS[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    RECORDERS=()
}

# stream_to_fx FORMAT SECONDS: moves the first playing stream of that sample format (Wine's
# DirectSound mixes in float32le, its wave output plays s16le) to the fx sink.
stream_to_fx() {
    local id
    for _ in $(seq $(($2 * 10))); do
        id=$(pactl list short sink-inputs 2>/dev/null | awk -v f="$1" '$0 ~ f { print $1; exit }')
        if [ -n "$id" ]; then
            pactl move-sink-input "$id" fx && return 0
        fi
        sleep 0.1
    done
    return 1
}
