#!/usr/bin/env bash
# The map check passes on the tree as it is and fails on each kind of drift: a line of the map
# edited away, and a dependency added to a CMake line without the map.
set -uo pipefail
root=$1
map="$root/tools/archmap.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
expect() { # expect STATUS NAME ARGS...
  local want=$1 name=$2
  shift 2
  python3 "$map" "$@" >/dev/null 2>&1
  local got=$?
  [[ $got == "$want" ]] || { echo "FAIL $name: exit $got, wanted $want"; fail=1; }
}
expect 0 "the tree as it is" --check

grep -v -- '--> kvn_toolpath$' "$root/docs/architecture.md" >"$tmp/edge-gone.md"
expect 1 "an edge missing from the map" --check --doc "$tmp/edge-gone.md"

(cd "$root/src" && find . -name CMakeLists.txt | tar -cf - -T -) | tar -xf - -C "$tmp" --one-top-level=src
sed -i 's/kvn_library(NAME kvn_sim)/kvn_library(NAME kvn_sim DEPS kvn_util)/' "$tmp/src/sim/CMakeLists.txt"
grep -q 'kvn_sim DEPS kvn_util' "$tmp/src/sim/CMakeLists.txt" || { echo "FAIL fixture: sim line not found"; fail=1; }
expect 1 "a dependency the map lacks" --check --src "$tmp/src"

sed 's/^| kvn_log |/| kvn_logs |/' "$root/docs/architecture.md" >"$tmp/renamed.md"
expect 1 "a library renamed in the table" --check --doc "$tmp/renamed.md"
exit $fail
