# game.sh -- the real game for the end-to-end tests: where it is, its title, the environment its
# X11 back end runs in, the python with PIL, and answering its message boxes. Sourced after
# x11.sh, with BUILD set to the build folder.

GAME=$BUILD/game/frostrally
TITLE='.:frostrally:. .:VRK^TSL:.'
[ -x "$GAME" ] || fail "no game at $GAME"
py=/usr/bin/python3
[ -x "$py" ] || py=python3

# The real back end must use X: with SDL_VIDEODRIVER=offscreen it would refuse to run.
export SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy

# answer TITLE KEY: finds the message box with that caption (not the 800 x 600 game window)
# and answers it: Return is the default button (Yes, OK), Escape the cancel button (No).
answer() {
    local box
    box=$(wait_window "$1" '[0-9]+x[0-9]+\+' 30) || fail "no box titled '$1': $(cat "$E2E_TMP/err" 2>/dev/null)"
    case $(windows_titled "$1" | grep "^$box ") in *" 800x600+"*) fail "'$1' is no box" ;; esac
    # A box still being set up drops keys: answer again until it has gone.
    for _ in $(seq 30); do
        sleep 0.3
        xdotool key --window "$box" "$2" 2>/dev/null
        sleep 0.2
        windows_titled "$1" | grep -q "^$box " || return 0
    done
    fail "the box '$1' did not take $2"
}

