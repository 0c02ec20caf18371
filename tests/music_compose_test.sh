#!/bin/bash
# music_compose_test.sh -- the committed music module is exactly what the composer writes now:
# a change to the tune's source without the module written again (or the reverse) fails here.
# Arguments: build folder, source folder.
set -euo pipefail
build=$1
source=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/tools/compose_music" "$out/music.xm" > /dev/null
if ! cmp "$out/music.xm" "$source/assets/music.xm"; then
    echo "assets/music.xm differs from what tools/compose_music writes: run compose_music assets/music.xm"
    exit 1
fi
