#!/usr/bin/env bash
# The station's single-instance lock is per home directory: a second start on the same home
# raises the first and ends; a start on a copy of that home (taken while the first runs, lock
# file and all) is a station of its own.
set -uo pipefail
korvane=${1:?usage: SingleInstanceTest.sh path/to/korvane demo-home}
demo=${2:?}
work=$(mktemp -d)
first=
trap '[[ -n $first ]] && kill "$first" 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

cp -r "$demo" "$work/A"
"$korvane" --home "$work/A" --no-about --quit-after 20000 >"$work/a.out" 2>&1 &
first=$!
for _ in $(seq 100); do
  compgen -G "$work/A/korvane*.lock" >/dev/null && break
  sleep 0.1
done
compgen -G "$work/A/korvane*.lock" >/dev/null || fail "the first station made no lock file"

cp -r "$work/A" "$work/B"
timeout 30 "$korvane" --home "$work/B" --no-about --quit-after 300 >"$work/b.out" 2>&1
grep -q "already running" "$work/b.out" && fail "a copy of the home counts as the same: $(cat "$work/b.out")"

timeout 30 "$korvane" --home "$work/A" --no-about --quit-after 300 >"$work/a2.out" 2>&1
grep -q "already running on the home $work/A/" "$work/a2.out" ||
  fail "a second start on the same home: $(cat "$work/a2.out")"

((fails == 0)) && echo "single instance: all cases pass"
exit $((fails > 0))
