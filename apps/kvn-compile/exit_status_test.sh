#!/usr/bin/env bash
# kvn-compile's exit status for programs that log errors, its warning for numbers beyond the
# machine, and the removal of an interrupted run's temporaries.
#   exit_status_test.sh KVN_COMPILE DEMO_HOME
set -uo pipefail
exe=$1
demo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn_compile_status_XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/home"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# program text (lines separated by |), expected status, text the log must hold
check() {
  local name=$1 text=$2 want=$3 logged=$4
  tr '|' '\n' <<<"$text" | sed 's/$/\r/' >"$work/$name.NC"
  "$exe" --home "$work/home" --field 3 --stdout "$work/$name.NC" >"$work/$name.out" 2>"$work/$name.log"
  local got=$?
  [[ $got == "$want" ]] || fail "$name: exit status $got, expected $want; log: $(cat "$work/$name.log")"
  if [[ -n $logged ]] && ! grep -qF -- "$logged" "$work/$name.log"; then
    fail "$name: log lacks '$logged': $(cat "$work/$name.log")"
  fi
}

check clean 'G71 X600 Y400 Z18|G81 X10 Y10 Z5 T1' 0 ''
check pitch 'G71 X600 Y400 Z18|G185 X10 Y37 Z13 I300 K0 T1' 1 'Linebore Pitch was Zero'
check radius 'G71 X600 Y400 Z18|G88 X100 Y100 Z6 F1000|G2 X110 Y100 U4' 1 'Error: Distance between starting point'
check huge 'G71 X600 Y400 Z18|G81 X1E308 Y10 Z5 T1' 1 'WARNING: Number beyond 1000000 mm in: G81 X1E308 Y10 Z5 T1'
check large 'G71 X600 Y400 Z18|G81 X999999 Y10 Z5 T1' 0 ''

# Numbers that cannot be numbers: an error naming program, line and word, the statement not
# compiled (no stroke at the panel's origin), exit 1. Words read only in part: a warning.
check overflow 'G71 X600 Y400 Z18|G81 T1 Y10 Z5 X=10^400' 1 'ERROR: overflow.NC line 2: X=10^400 is not a finite number; statement not compiled'
check minus 'G71 X600 Y400 Z18|G81 T1 Y10 Z5 X=-10^400' 1 'X=-10^400 is not a finite number'
check power 'G71 X600 Y400 Z18|G81 T1 Y10 Z5 X=2^2^2^2^2^2^2^2^2^2^2' 1 'is not a finite number'
check nan 'G71 X600 Y400 Z18|G81 T1 Xnan Y10 Z5' 1 'ERROR: nan.NC line 2: Xnan is not a finite number'
check inf 'G71 X600 Y400 Z18|G81 T1 Xinf Y10 Z5' 1 'Xinf is not a finite number'
check deep "G71 X600 Y400 Z18|G81 T1 Y10 Z5 X=$(printf '(%.0s' {1..300})1$(printf ')%.0s' {1..300})" 1 'nests deeper than 200 levels'
for name in overflow minus power nan inf deep; do
  grep -q '^G81' "$work/$name.out" && fail "$name: the statement was compiled: $(cat "$work/$name.out")"
done
check letter 'G71 X600 Y400 Z18|G81 T1 X10 Y5O Z5' 1 'WARNING: letter.NC line 2: Y5O is not wholly a number, read as 5'
check dropped 'G71 X600 Y400 Z18|G81 X=1 Y1 Z1 T1' 1 'X=1 Y1 Z1 T1: only one word after a value is kept, Z1 T1 dropped'

# --check: a G91 point off the panel is named with its program line.
tr '|' '\n' <<<'G71 X600 Y400 Z18|(ROW)|G81 T1 Z5 X100 Y100|G91|G81 T1 X32 Y0|G90' | sed 's/$/\r/' >"$work/row.NC"
"$exe" --home "$work/home" --field 3 --check "$work/row.NC" >"$work/row.out" 2>/dev/null
got=$?
[[ $got == 1 ]] || fail "row: --check exit status $got, expected 1"
grep -qF 'row.NC line 5 lies off the panel in ' "$work/row.out" || fail "row: finding missing: $(cat "$work/row.out")"
grep -qF 'row.NC line 3 ' "$work/row.out" && fail "row: the hole on the panel was found: $(cat "$work/row.out")"

# --stats counts every drilled hole, not only the optimised ones.
"$exe" --home "$work/home" --field 3 --stats "$work/row.NC" 2>/dev/null | grep -qF 'optimised holes 0 (gang strokes 0, head strokes 0), drilled holes 2 (top 2, edges 0)' ||
  fail "row: --stats: $("$exe" --home "$work/home" --field 3 --stats "$work/row.NC" 2>&1)"

# --check: a program beyond the X travel (5900 in the demo limits) is named with its line.
check inside 'G71 X600 Y400 Z18|G81 X10 Y10 Z5 T1' 0 ''
tr '|' '\n' <<<'G71 X6000 Y400 Z18|G85 X0 Y100 Z4 Q6000 T27' | sed 's/$/\r/' >"$work/rail.NC"
"$exe" --home "$work/home" --field 3 --check "$work/rail.NC" >"$work/rail.out" 2>/dev/null
got=$?
[[ $got == 1 ]] || fail "rail: --check exit status $got, expected 1"
grep -qF 'rail.NC line 2 leaves the travel of X: 6310.0 beyond 5900.0' "$work/rail.out" ||
  fail "rail: finding missing: $(cat "$work/rail.out")"
"$exe" --home "$work/home" --field 3 --check --stdout "$work/inside.NC" >/dev/null 2>&1 ||
  fail "inside: --check found something"
"$exe" --home "$work/home" --field 3 --stats "$work/inside.NC" 2>/dev/null | grep -q 'Estimated cycle time: ' ||
  fail "inside: --stats lacks the estimate"

# The warning leaves the compiled text as it was: the number written out in full.
grep -qE 'X1[0-9]{300}' "$work/huge.out" || fail "huge: compiled text changed: $(cat "$work/huge.out")"

# Temporaries of an interrupted run go; other files and fresh temporaries stay.
mkdir -p "$work/CMP"
touch -d '1 hour ago' "$work/CMP/clean.NC.CP3.tmpAbC123" "$work/home/KVN.INI.tmpq1w2e3" "$work/CMP/keep.tmp"
"$exe" --home "$work/home" --field 3 "$work/clean.NC" 2>/dev/null || fail "clean: compile to file"
[[ -e $work/CMP/clean.NC.CP3.tmpAbC123 ]] && fail "stale compiled temporary left"
[[ -e $work/home/KVN.INI.tmpq1w2e3 ]] && fail "stale home temporary left"
[[ -e $work/CMP/keep.tmp ]] || fail "a file not of our naming was removed"
[[ -e $work/CMP/clean.NC.CP3 ]] || fail "compiled file missing"

((failures == 0)) && echo "all passed"
exit $((failures > 0))
