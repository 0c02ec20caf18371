#!/bin/bash
# install_test.sh -- installs into a scratch prefix and checks what a Linux desktop will find
# there: the game, a valid desktop entry and AppStream metainfo, hicolor icons and the manual page.
# Arguments: build folder, source folder.
set -u
build=$1
src=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

for tool in desktop-file-validate appstreamcli groff; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

[ -x "$prefix/bin/frostrally" ] || fail "bin/frostrally missing"

desktop="$prefix/share/applications/frostrally.desktop"
if [ -f "$desktop" ]; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate reports: $out"
    grep -qx 'Exec=frostrally' "$desktop" || fail "desktop entry does not start frostrally"
    grep -qx 'Icon=frostrally' "$desktop" || fail "desktop entry does not name the frostrally icon"
else
    fail "desktop entry missing"
fi

metainfo="$prefix/share/metainfo/io.github.frostrally.metainfo.xml"
if [ -f "$metainfo" ]; then
    out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
    # The whole tree: the metainfo's launchable must be the desktop entry installed beside it.
    out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"
else
    fail "metainfo missing"
fi

for size in 64 128; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/frostrally.png"
    if [ -f "$icon" ]; then
        # A PNG whose IHDR gives the size of its folder.
        dims=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')
        [ "$dims" = "${size}x${size}" ] || fail "$icon is $dims"
    else
        fail "icon ${size}x${size} missing"
    fi
done

man="$prefix/share/man/man6/frostrally.6"
if [ -f "$man" ]; then
    out=$(groff -man -ww -z "$man" 2>&1)
    [ -z "$out" ] || fail "groff warns: $out"
    text=$(groff -man -Tutf8 "$man" 2>/dev/null | sed 's/.\x08//g')
    for word in NAME SYNOPSIS info Up Down Left Right Escape Return; do
        grep -qw "$word" <<<"$text" || fail "manual page does not mention $word"
    done
else
    fail "manual page missing"
fi

exit $status
