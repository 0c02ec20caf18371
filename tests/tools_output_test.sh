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
printf '100000 U\n' >long.txt
printf 'not a module\n' >text.xm
: >empty.xm
truncate -s 5G sparse.xm
mkdir folder

# Each case: the command (words split on |), how it runs (full: standard output to /dev/full;
# limit=N: files limited to N blocks of 512 bytes, with SIGXFSZ ignored so that the write
# fails; cap=N: the same limit with SIGXFSZ as the shell leaves it, so that the tool itself must
# keep the signal from ending it; pipe: standard output into a pipe that is closed at once,
# SIGPIPE ignored), and a pattern its message must match. Files the run may not leave behind
# start as "old".
cases=(
    "xmrender|$module|/dev/full                                  ::plain::cannot write /dev/full"
    "xmrender|$module|out.wav                                    ::limit=100::cannot write out.wav"
    "xmrender|$module|out.wav|--seconds|1|--trace|/dev/full      ::plain::cannot write /dev/full"
    "xmrender|$module|out.wav|--trace|trace.txt                  ::limit=100::cannot write"
    "xmrender|missing.xm|out.wav|--trace|trace.txt               ::plain::load missing.xm: cannot open"
    "xmrender|text.xm|out.wav|--trace|trace.txt                  ::plain::load text.xm: not a module"
    "xmrender|folder|out.wav|--trace|trace.txt                   ::plain::load folder: cannot read"
    "xmrender|empty.xm|out.wav                                   ::plain::load empty.xm: the file is empty"
    "xmrender|/dev/zero|out.wav                                  ::plain::not a module: longer than 32 MB"
    "xmrender|/dev/urandom|out.wav                               ::plain::not a module: longer than 32 MB"
    "xmrender|sparse.xm|out.wav                                  ::plain::not a module: longer than 32 MB"
    "xmrender|$module|out.wav                                    ::cap=100::cannot write out.wav: File too large"
    "xmrender|$module|out.wav|--trace|trace.txt                  ::cap=100::File too large"
    "replay|--scenery|1|--keys|keys.txt|--frames|100|--audio|out.wav  ::cap=100::cannot write out.wav: File too large"
    "compose_music|out.xm                                        ::cap=10::cannot write out.xm: File too large"
    "trackdump|1                                                 ::full::standard output: No space left on device"
    "replay|--scenery|1|--keys|keys.txt|--state                  ::full::standard output: No space left on device"
    "trackdump|1                                                 ::pipe::standard output: Broken pipe"
    "replay|--scenery|1|--keys|long.txt|--slices|1|--slices|2|--slices|3|--slices|4|--slices|5|--slices|6|--audio|out.wav  ::pipe::Broken pipe"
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
    cap=*) (ulimit -f "${how#cap=}" && exec timeout 120 "${words[@]}" >/dev/null 2>err.txt) ;;
    pipe)
        (trap '' PIPE && exec timeout 120 "${words[@]}" 2>err.txt) | head -c 0
        rc=${PIPESTATUS[0]}
        ;;
    plain) timeout 120 "${words[@]}" >/dev/null 2>err.txt ;;
    esac
    [ "$how" = pipe ] || rc=$?
    [ "$rc" = 1 ] || fail "'$command' ($how): exit code $rc, wanted 1"
    grep -q -- "$pattern" err.txt || fail "'$command': message '$(cat err.txt)', wanted '$pattern'"
    [ "$(wc -l <err.txt)" = 1 ] || fail "'$command': more than one line: $(cat err.txt)"
    [ "$(cat out.wav)" = old ] && [ "$(cat trace.txt)" = old ] ||
        fail "'$command' replaced a file it did not finish"
    left="$(ls -A | grep -v -e '^keys.txt$' -e '^long.txt$' -e '^text.xm$' -e '^folder$' \
        -e '^empty.xm$' -e '^sparse.xm$' -e '^err.txt$' -e '^out.wav$' \
        -e '^trace.txt$')"
    [ -z "$left" ] || fail "'$command' left $left"
done

rm -f sparse.xm

# An empty pipe is an empty module too.
"$tools/xmrender" <(:) out.wav 2>err.txt
[ $? = 1 ] && grep -q 'the file is empty' err.txt || fail "an empty pipe: $(cat err.txt)"
rm -f out.wav

# An output that names an input or another output of the same run, also through a link or a
# link to a file not there yet, is refused with one line and exit code 2 before anything is
# written: every file stays as it was.
cp "$module" in.xm
ln -s in.xm link.xm
ln -s x.wav dangling.png
echo old >a.wav
clashes=(
    "xmrender|in.xm|a.wav|--trace|a.wav                       ::a.wav is the same file as the output a.wav"
    "xmrender|in.xm|new.wav|--trace|new.wav                   ::new.wav is the same file as the output"
    "xmrender|in.xm|in.xm                                     ::in.xm is the same file as the input in.xm"
    "xmrender|in.xm|link.xm                                   ::link.xm is the same file as the input"
    "replay|--scenery|1|--keys|keys.txt|--audio|keys.txt      ::keys.txt is the same file as the input"
    "replay|--scenery|1|--keys|keys.txt|--audio|x.wav|--shot|2:x.wav         ::same file as the output x.wav"
    "replay|--scenery|1|--keys|keys.txt|--audio|x.wav|--shot|2:dangling.png  ::same file as the output x.wav"
    "replay|--scenery|1|--keys|link.xm|--audio|in.xm          ::in.xm is the same file as the input link.xm"
)
snapshot() { ls -lA --time-style=full-iso | grep -v ' err.txt$'; md5sum ./*.* 2>/dev/null | grep -v err.txt; }
before="$(snapshot)"
for c in "${clashes[@]}"; do
    command="${c%%::*}" pattern="${c#*::}"
    command="$(echo "$command" | sed 's/ *$//')"
    IFS='|' read -r -a words <<<"$command"
    words[0]="$tools/${words[0]}"
    timeout 60 "${words[@]}" >/dev/null 2>err.txt
    rc=$?
    [ "$rc" = 2 ] || fail "'$command': exit code $rc, wanted 2"
    [ "$(wc -l <err.txt)" = 1 ] && grep -q -- "$pattern" err.txt ||
        fail "'$command': message '$(cat err.txt)', wanted one line with '$pattern'"
    [ "$(snapshot)" = "$before" ] || fail "'$command' wrote something"
done
rm -f in.xm link.xm dangling.png a.wav

# Ended by a signal while writing: the files being written are removed, the older file stays,
# one line, exit code 128 + the signal. The 64-channel module renders slower than real time
# with its trace, so the run is still writing when the signal comes.
slow="$src/tests/fuzz/regressions/channels_and_tempo.xm"
for run in "xmrender|$slow|out.wav|--seconds|1200|--trace|trace.txt" \
    "replay|--scenery|1|--keys|long.txt|--audio|out.wav"; do
    IFS='|' read -r -a words <<<"$run"
    tool=${words[0]}
    words[0]="$tools/$tool"
    for sig in INT TERM HUP; do
        echo old >out.wav
        echo old >trace.txt
        (trap - INT && exec "${words[@]}") >/dev/null 2>err.txt &
        pid=$!
        for i in $(seq 300); do
            [ "$(cat ./.out.wav.*.part 2>/dev/null | wc -c)" -gt 100000 ] && break
            sleep 0.1
        done
        kill -s "$sig" "$pid"
        wait "$pid"
        rc=$?
        pid=
        [ "$rc" = $((128 + $(kill -l "$sig"))) ] || fail "$tool, SIG$sig: exit code $rc"
        [ "$(cat err.txt)" = "$tool: ended by SIG$sig" ] || fail "$tool, SIG$sig: $(cat err.txt)"
        [ "$(cat out.wav)" = old ] && [ "$(cat trace.txt)" = old ] ||
            fail "$tool, SIG$sig: the older file was replaced"
        [ -z "$(ls -A | grep '\.part$')" ] || fail "$tool, SIG$sig left $(ls -A | grep part)"
    done
done
# A reader that goes away: SIGPIPE, the same clean-up.
for run in "xmrender|$slow|out.wav|--seconds|1200|--trace|/dev/stdout" \
    "replay|--scenery|1|--keys|long.txt|--slices|1|--slices|2|--slices|3|--slices|4|--slices|5|--slices|6|--audio|out.wav"; do
    IFS='|' read -r -a words <<<"$run"
    tool=${words[0]}
    words[0]="$tools/$tool"
    echo old >out.wav
    (trap - PIPE && exec "${words[@]}") 2>err.txt | head -c 10 >/dev/null
    rc=${PIPESTATUS[0]}
    [ "$rc" = 141 ] && [ "$(cat err.txt)" = "$tool: ended by SIGPIPE" ] ||
        fail "$tool | head -c 10: exit code $rc, said $(cat err.txt)"
    [ "$(cat out.wav)" = old ] && [ -z "$(ls -A | grep '\.part$')" ] ||
        fail "$tool | head -c 10: the files being written were not cleaned up"
done
rm -f out.wav trace.txt err.txt

# Without GL a picture would be all black: the tools say so in one line, exit 1, no file.
nogl=(
    "env|SDL_VIDEODRIVER=dummy"
    "env|-u|WAYLAND_DISPLAY|-u|XDG_RUNTIME_DIR|SDL_VIDEODRIVER=wayland"
    "env|-u|DISPLAY|SDL_VIDEODRIVER=x11"
)
for how in "${nogl[@]}"; do
    IFS='|' read -r -a prefix <<<"$how"
    for run in "testscene|t.png" "contactsheet|t.png" \
        "replay|--scenery|1|--keys|keys.txt|--shot|3:t.png"; do
        IFS='|' read -r -a words <<<"$run"
        tool=${words[0]}
        words[0]="$tools/$tool"
        timeout 60 "${prefix[@]}" "${words[@]}" >/dev/null 2>err.txt
        rc=$?
        [ "$rc" = 1 ] || fail "$tool under '$how': exit code $rc, wanted 1"
        [ "$(wc -l <err.txt)" = 1 ] && grep -q "^$tool: no OpenGL for the picture" err.txt ||
            fail "$tool under '$how': wanted one line, got: $(cat err.txt)"
        [ ! -e t.png ] && [ -z "$(ls -A | grep '\.part$')" ] || fail "$tool under '$how' wrote"
    done
done

# Standard output as the output file: the file's bytes alone (every status line goes to
# standard error); a WAV there gets a header whose sizes are left open, then the same samples.
"$tools/compose_music" file.xm 2>/dev/null && "$tools/compose_music" /dev/stdout 2>/dev/null |
    cat >piped.xm && cmp -s file.xm piped.xm || fail "compose_music through a pipe"
"$tools/testscene" file.png 2>/dev/null && "$tools/testscene" /dev/stdout 2>/dev/null |
    cat >piped.png && cmp -s file.png piped.png || fail "testscene through a pipe"
"$tools/contactsheet" file.png 2>/dev/null && "$tools/contactsheet" /dev/stdout 2>/dev/null |
    cat >piped.png && cmp -s file.png piped.png || fail "contactsheet through a pipe"
stream_header="52494646ffffffff57415645666d7420100000000100020080bb000000ee02000400100064617461ffffffff"
same_samples() { # FILE.wav PIPED.wav
    [ "$(head -c 44 "$2" | od -An -tx1 | tr -d ' \n')" = "$stream_header" ] &&
        cmp -s <(tail -c +45 "$1") <(tail -c +45 "$2") && [ "$(stat -c %s "$1")" -gt 44 ]
}
"$tools/xmrender" "$module" file.wav --seconds 1 2>/dev/null &&
    "$tools/xmrender" "$module" /dev/stdout --seconds 1 2>/dev/null | cat >piped.wav &&
    same_samples file.wav piped.wav || fail "xmrender through a pipe"
"$tools/replay" --scenery 1 --keys keys.txt --audio file.wav &&
    "$tools/replay" --scenery 1 --keys keys.txt --audio /dev/stdout | cat >piped.wav &&
    same_samples file.wav piped.wav || fail "replay --audio through a pipe"
rm -f file.* piped.*

# Names: one of 250 characters (its temporary name kept within the limit), one through a link
# to a file not there yet (the file is made, the link stays), 17 pictures of one frame.
long=$(printf 'n%.0s' $(seq 246)).wav
"$tools/xmrender" "$module" "$long" --seconds 0.1 2>err.txt && [ -s "$long" ] ||
    fail "a 250-character name: $(cat err.txt)"
rm -f "$long"
ln -s target.wav link.wav
"$tools/xmrender" "$module" link.wav --seconds 0.1 2>/dev/null && [ -L link.wav ] &&
    [ -s target.wav ] || fail "writing through a link to no file replaced the link"
rm -f link.wav target.wav
shots=()
for i in $(seq 17); do shots+=(--shot "2:shot$i.png"); done
"$tools/replay" --scenery 1 --keys keys.txt "${shots[@]}" 2>err.txt ||
    fail "17 pictures of one frame: $(cat err.txt)"
[ "$(ls shot*.png | wc -l)" = 17 ] || fail "17 pictures of one frame: $(ls shot*.png | wc -l) written"
rm -f shot*.png

# Standard output closed: a tool that writes files still places them and ends with 0; one that
# has nothing but standard output to write to refuses.
"$tools/xmrender" "$module" x.wav --seconds 0.1 >&- 2>/dev/null && [ -s x.wav ] ||
    fail "xmrender >&-"
"$tools/compose_music" x.xm >&- 2>/dev/null && [ -s x.xm ] || fail "compose_music >&-"
"$tools/testscene" x.png >&- 2>/dev/null && [ -s x.png ] || fail "testscene >&-"
"$tools/replay" --scenery 1 --keys keys.txt --audio r.wav >&- 2>/dev/null && [ -s r.wav ] ||
    fail "replay --audio >&-"
for run in "replay|--scenery|1|--keys|keys.txt|--state" "trackdump|1"; do
    IFS='|' read -r -a words <<<"$run"
    words[0]="$tools/${words[0]}"
    "${words[@]}" >&- 2>err.txt
    rc=$?
    [ "$rc" = 2 ] && grep -q 'the standard output is closed' err.txt ||
        fail "'$run' >&-: exit code $rc, said $(cat err.txt)"
done
rm -f x.* r.wav err.txt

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
