#!/bin/bash
# trackdump_test.sh -- the track dump tool: 4502 lines of 22 fields per scenery, the fields in
# their order at records whose values are known, and refusal of a scenery that does not exist.
# Arguments: the build folder and the source folder.
set -u
BUILD=$(cd "$1" && pwd)
DUMP=$BUILD/tools/trackdump
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -x "$DUMP" ] || fail "no trackdump at $DUMP"
for n in 1 2 3; do
    "$DUMP" $n >"$TMP/track$n.txt" || fail "trackdump $n failed"
    [ "$(wc -l <"$TMP/track$n.txt")" = 4502 ] || fail "trackdump $n: not 4502 lines"
    awk 'NF != 22 || $1 != NR - 1 { exit 1 }' "$TMP/track$n.txt" ||
        fail "trackdump $n: lines are not records 0..4501 of 22 fields"
done

# index curve hill width stripe marking centreKind centreOffset trafficFlag trafficOffset
# trafficPos trafficSpeed leftSide rightSide treeKind1 treeKind2 treeOffset1 treeOffset2
# treeKind3 treeKind4 treeOffset3 treeOffset4
line() { sed -n "$(($2 + 1))p" "$TMP/track$1.txt"; }
# Record 1 of the country road: odd start-zone record with three trees.
[ "$(line 1 1)" = "1 0 0 1200 0 1 0 0 0 0 0 0 3 3 4 0 633 0 1 2 1329 1776" ] ||
    fail "country road record 1: $(line 1 1)"
# The START gantry, the first traffic car and the GOAL gantry, whatever the trees.
[ "$(line 2 15 | cut -d' ' -f1-14)" = "15 0 0 1200 0 1 2 -450 0 0 0 0 3 3" ] ||
    fail "forest record 15: $(line 2 15)"
[ "$(line 3 22 | cut -d' ' -f5-12)" = "1 2 0 0 1 -100 0 40" ] ||
    fail "mountain record 22: $(line 3 22)"
[ "$(line 1 4487 | cut -d' ' -f1-14)" = "4487 0 0 1200 0 1 3 0 0 0 0 0 3 3" ] ||
    fail "country road record 4487: $(line 1 4487)"
# The first bend of the country road.
[ "$(line 1 21 | cut -d' ' -f1-6)" = "21 1 0 1200 0 3" ] || fail "country road record 21: $(line 1 21)"

for bad in 0 4 x ""; do
    "$DUMP" $bad >/dev/null 2>&1
    [ $? = 2 ] || fail "trackdump '$bad' was not refused"
done
echo "trackdump: all checks passed"
