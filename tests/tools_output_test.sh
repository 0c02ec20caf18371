#!/bin/bash
# tools_output_test.sh -- every output of the tools is checked to the end: a write that fails
# (a full device, a file size limit) or a load that fails makes the tool say so (for a load:
# what failed, and why) and exit 1,
# leaving no partial file and keeping a file of the same name that was there before. The music
# of replay --audio reaches its file while the race runs.
#   tools_output_test.sh BUILD_DIR SOURCE_DIR
set -u
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
tools="$build/tools"
module="$src/tests/fuzz/corpus/fourchan.xm"
work="$(mktemp -d /tmp/tools_output_test.XXXXXX)"
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }
printf '5 U\n' >keys.txt
printf 'not a module\n' >text.xm
mkdir folder

# Each case: the command (words split on |), how it runs (full: standard output to /dev/full;
# limit=N: files limited to N blocks of 512 bytes, with SIGXFSZ ignored so that the write
# fails), and a
# pattern its message must match. Files the run may not leave behind start as "old".
cases=(
    "xmrender|$module|/dev/full                                  ::plain::cannot write /dev/full"
    "xmrender|$module|out.wav                                    ::limit=100::cannot write out.wav"
    "xmrender|$module|out.wav|--seconds|1|--trace|/dev/full      ::plain::cannot write /dev/full"
    "xmrender|$module|out.wav|--trace|trace.txt                  ::limit=100::cannot write"
    "xmrender|missing.xm|out.wav|--trace|trace.txt               ::plain::load missing.xm: cannot open"
    "xmrender|text.xm|out.wav|--trace|trace.txt                  ::plain::load text.xm: not a module"
    "xmrender|folder|out.wav|--trace|trace.txt                   ::plain::load folder: cannot read"
    "trackdump|1                                                 ::full::standard output"
    "replay|--scenery|1|--keys|keys.txt|--state                  ::full::standard output"
    "replay|--scenery|1|--keys|keys.txt|--frames|100|--audio|out.wav  ::limit=100::cannot write out.wav"
    "replay|--scenery|1|--keys|keys.txt|--shot|3:out.png         ::limit=100::cannot write out.png"
    "compose_music|out.xm                                        ::limit=10::cannot write out.xm"
    "compose_music|/dev/full                                     ::plain::cannot write /dev/full"
)
for c in "${cases[@]}"; do
    command="${c%%::*}" rest="${c#*::}"
    command="$(echo "$command" | sed 's/ *$//')"
    how="${rest%%::*}" pattern="${rest#*::}"
    IFS='|' read -r -a words <<<"$command"
    words[0]="$tools/${words[0]}"
    rm -f out.* trace.txt
    echo old >out.wav
    echo old >trace.txt
    case "$how" in
    full) timeout 120 "${words[@]}" >/dev/full 2>err.txt ;;
    limit=*)
        (trap '' XFSZ && ulimit -f "${how#limit=}" &&
            exec timeout 120 "${words[@]}" >/dev/null 2>err.txt)
        ;;
    plain) timeout 120 "${words[@]}" >/dev/null 2>err.txt ;;
    esac
    rc=$?
    [ "$rc" = 1 ] || fail "'$command' ($how): exit code $rc, wanted 1"
    grep -q -- "$pattern" err.txt || fail "'$command': message '$(cat err.txt)', wanted '$pattern'"
    [ "$(cat out.wav)" = old ] && [ "$(cat trace.txt)" = old ] ||
        fail "'$command' replaced a file it did not finish"
    left="$(ls -A | grep -v -e '^keys.txt$' -e '^text.xm$' -e '^folder$' \
        -e '^err.txt$' -e '^out.wav$' -e '^trace.txt$')"
    [ -z "$left" ] || fail "'$command' left $left"
done

# A module through a pipe renders as the same module from its file.
"$tools/xmrender" "$module" file.wav --seconds 1 >/dev/null || fail "xmrender from a file"
"$tools/xmrender" <(cat "$module") pipe.wav --seconds 1 >/dev/null || fail "xmrender from a pipe"
cmp -s file.wav pipe.wav || fail "the piped module rendered differently"

# Written in full, the files replace the old ones.
"$tools/xmrender" "$module" out.wav --seconds 1 --trace trace.txt >/dev/null || fail "xmrender"
[ "$(stat -c %s out.wav)" = $((44 + 48000 * 4)) ] && [ "$(head -c 4 out.wav)" = RIFF ] ||
    fail "xmrender did not replace out.wav"
[ "$(cat trace.txt)" != old ] || fail "xmrender did not replace trace.txt"

# The music of a long race is in its file before the race ends.
printf '100000 U\n' >long.txt
rm -f ./.out.wav.*
"$tools/replay" --scenery 1 --keys long.txt --audio out.wav >/dev/null 2>&1 &
pid=$!
grown=no
for i in $(seq 600); do
    part=$(ls ./.out.wav.*.part 2>/dev/null | head -1)
    if [ -n "$part" ] && [ "$(stat -c %s "$part" 2>/dev/null || echo 0)" -gt 640044 ]; then
        grown=yes
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$pid" 2>/dev/null # gone at once; what it leaves goes with the folder
wait "$pid" 2>/dev/null
pid=
[ "$grown" = yes ] || fail "replay --audio wrote nothing while the race ran"
echo "tools: failed writes and loads reported, nothing partial left"
