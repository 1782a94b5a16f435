#!/usr/bin/env bash
# kvn-compile --preview: the picture of a demo program as SVG and as PNG, written without a
# display, and the usage errors around it.
#   preview_test.sh KVN_COMPILE DEMO_HOME
set -uo pipefail
exe=$1
demo=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn_compile_preview_XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$demo" "$work/home"
unset DISPLAY WAYLAND_DISPLAY
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$exe" --home "$work/home" --field S --preview "$work/door.svg" "$work/home/programs/DOOR" 2>"$work/log"
[[ $? == 0 ]] || fail "svg: exit status $?: $(cat "$work/log")"
grep -q "<svg" "$work/door.svg" 2>/dev/null || fail "door.svg is no SVG"
grep -q "T28 Router" "$work/door.svg" 2>/dev/null || fail "door.svg has no legend naming the router"
[[ -f $work/home/programs/CMP/DOOR.CP3 ]] || fail "the compiled file was not written"

"$exe" --home "$work/home" --field FA --preview="$work/gable.png" --stdout "$work/home/programs/GABLE" >"$work/gable.out" 2>"$work/log"
[[ $? == 0 ]] || fail "png: exit status $?: $(cat "$work/log")"
[[ $(head -c 8 "$work/gable.png" 2>/dev/null | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "gable.png is no PNG"
grep -q "^G81" "$work/gable.out" || fail "--stdout lost its lines beside --preview"

"$exe" --home "$work/home" --field S --preview "$work/two.svg" "$work/home/programs/DOOR" "$work/home/programs/GABLE" 2>/dev/null
[[ $? == 2 ]] || fail "two programs with --preview: expected exit status 2"
[[ ! -e $work/two.svg ]] || fail "two programs with --preview wrote a picture"

"$exe" --home "$work/home" --field S --preview "$work/no/such/dir/x.png" "$work/home/programs/DOOR" 2>"$work/log"
[[ $? == 2 ]] || fail "unwritable picture: expected exit status 2"
grep -q "cannot write" "$work/log" || fail "unwritable picture: no message: $(cat "$work/log")"

[[ $failures == 0 ]] && echo "all preview checks passed"
exit $((failures > 0))
