#!/bin/bash
# tools_input_test.sh -- the tools refuse bad input with a one-line message and exit code 2:
# numbers on the command line that are not wholly a finite number in range, options they do not
# know, a second output, and replay key scripts that are folders, malformed (a NUL byte too), or
# longer than the bound. A refused run leaves no output file. Good
# scripts are read as the race runs, from a file or a pipe, in memory that does not grow with
# their length.
#   tools_input_test.sh BUILD_DIR SOURCE_DIR
set -u
build="$(cd "$1" && pwd)"
src="$(cd "$2" && pwd)"
tools="$build/tools"
module="$src/tests/fuzz/corpus/fourchan.xm"
work="$(mktemp -d /tmp/tools_input_test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$work"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
fail() { echo "FAIL: $*" >&2; exit 1; }

printf '5 U\n3 UL\n' >keys.txt
mkdir folder
printf 'abc\n' >word.txt
printf '5 U\n10 U extra\n' >extra.txt
printf '5 U\n2 UX\n' >letter.txt
printf '1.5 U\n' >fraction.txt
printf -- '-3 U\n' >negative.txt
printf '%0600d U\n' 7 >long.txt
for i in $(seq 30); do echo "10000000 U"; done >huge.txt # 330 bytes, 300 million frames
printf '5 U\0garbage\n' >nul.txt

# Each case: the command (words split on |), then a pattern its message must match.
cases=(
    "xmrender|$module|out.wav|--seconds|nan        ::bad --seconds 'nan'"
    "xmrender|$module|out.wav|--seconds|abc        ::bad --seconds 'abc'"
    "xmrender|$module|out.wav|--seconds|-5         ::bad --seconds '-5'"
    "xmrender|$module|out.wav|--seconds|inf        ::bad --seconds"
    "xmrender|$module|out.wav|--seconds|1e999      ::bad --seconds"
    "xmrender|$module|out.wav|--seconds|1201       ::from 0 to 1200"
    "xmrender|$module|out.wav|--seconds|0x10       ::bad --seconds"
    "xmrender|$module|out.wav|--seconds| 5         ::bad --seconds"
    "xmrender|$module|out.wav|--seconds|5s         ::bad --seconds"
    "trackdump|1.0                                 ::bad scenery '1.0'"
    "trackdump|+4                                  ::from 1 to 3"
    "replay|--scenery|1|--keys|keys.txt|--frames|1.5           ::bad frame count '1.5'"
    "replay|--scenery|1|--keys|keys.txt|--frames|-1            ::bad frame count"
    "replay|--scenery|1|--keys|keys.txt|--frames|99999999999   ::bad frame count"
    "replay|--scenery|1|--keys|keys.txt|--slices|2x            ::bad slice frame"
    "replay|--scenery|1|--keys|keys.txt|--shot|nan:a.png       ::bad shot frame"
    "replay|--scenery|1e0|--keys|keys.txt                      ::bad scenery"
    "testscene|out.png|--angle|abc                             ::bad --angle 'abc'"
    "testscene|out.png|--needle|nan                            ::bad --needle 'nan'"
    "replay|--scenery|1|--keys|folder             ::folder is a folder"
    "replay|--scenery|1|--keys|word.txt           ::word.txt:1: expected COUNT KEYS"
    "replay|--scenery|1|--keys|extra.txt          ::extra.txt:2: expected COUNT KEYS"
    "replay|--scenery|1|--keys|letter.txt         ::letter.txt:2: keys are U, D, L, R or -"
    "replay|--scenery|1|--keys|fraction.txt       ::fraction.txt:1: COUNT is a whole number"
    "replay|--scenery|1|--keys|negative.txt       ::negative.txt:1: COUNT is a whole number"
    "replay|--scenery|1|--keys|long.txt           ::long.txt:1: line too long"
    "replay|--scenery|1|--keys|huge.txt|--frames|10   ::huge.txt:11: the script is longer than"
    "replay|--scenery|1|--keys|word.txt|--audio|out.wav   ::word.txt:1:"
    "replay|--scenery|1|--keys|/dev/zero|--frames|10      ::/dev/zero:1: a NUL byte"
    "replay|--scenery|1|--keys|nul.txt                    ::nul.txt:1: a NUL byte"
    "replay|--scenery|1|--keys|keys.txt|--frames|0        ::bad frame count '0': expected a number from 1"
    "replay|--scenery|1                                   ::replay: --keys is missing (usage: replay"
    "replay|--scenery|1|--keys|keys.txt|--what            ::unknown argument --what (usage: replay"
    "contactsheet|--help                                  ::usage: contactsheet"
    "contactsheet|a.png|b.png                             ::usage: contactsheet"
    "testscene|a.png|b.png                                ::usage: testscene"
)
for c in "${cases[@]}"; do
    command="${c%%::*}" pattern="${c#*::}"
    command="$(echo "$command" | sed 's/ *$//')"
    IFS='|' read -r -a words <<<"$command"
    words[0]="$tools/${words[0]}"
    rm -f out.wav out.png
    timeout 60 "${words[@]}" >/dev/null 2>err.txt
    rc=$?
    [ "$rc" = 2 ] || fail "'$command': exit code $rc, wanted 2"
    grep -q -- "$pattern" err.txt || fail "'$command': message '$(cat err.txt)', wanted '$pattern'"
    [ "$(wc -l <err.txt)" = 1 ] || fail "'$command': more than one line: $(cat err.txt)"
    [ -z "$(ls -A | grep -v -e '\.txt$' -e '^folder$')" ] || fail "'$command' left $(ls -A)"
done

# Numbers in range are taken in their usual spellings.
"$tools/xmrender" "$module" out.wav --seconds 0.25 >/dev/null || fail "--seconds 0.25 refused"
[ "$(stat -c %s out.wav)" = $((44 + 12000 * 4)) ] || fail "--seconds 0.25: wrong length"
"$tools/xmrender" "$module" out.wav --seconds 1e-1 >/dev/null || fail "--seconds 1e-1 refused"
[ "$(stat -c %s out.wav)" = $((44 + 4800 * 4)) ] || fail "--seconds 1e-1: wrong length"

# A script read from a pipe runs as the same script in a file; one that turns bad part way is
# refused at its line.
"$tools/replay" --scenery 2 --keys keys.txt --state >file.txt || fail "replay from a file failed"
"$tools/replay" --scenery 2 --keys <(cat keys.txt) --state >pipe.txt || fail "from a pipe failed"
[ "$(wc -l <file.txt)" = 8 ] || fail "the 8-frame script ran $(wc -l <file.txt) frames"
cmp -s file.txt pipe.txt || fail "the piped script ran differently"
"$tools/replay" --scenery 2 --keys <(cat keys.txt letter.txt) --state >/dev/null 2>err.txt
[ $? = 2 ] && grep -q ':4: keys are' err.txt || fail "a bad piped line: $(cat err.txt)"

# Ten lines of ten million frames each, the most a script may hold, cost no memory: they run
# in an address space far smaller than one word per frame would need.
for i in $(seq 10); do echo "10000000 U"; done >most.txt
(ulimit -v 400000 && "$tools/replay" --scenery 1 --keys most.txt --frames 10 --state \
    >most_state.txt 2>/dev/null) || fail "a script of 100 million frames needed too much memory"
[ "$(wc -l <most_state.txt)" = 10 ] || fail "--frames 10 ran $(wc -l <most_state.txt) frames"
echo "tools: bad input refused, scripts read as the race runs"
