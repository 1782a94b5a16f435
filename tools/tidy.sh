#!/usr/bin/env bash
# clang-tidy (the repository's .clang-tidy) on the C++ files changed since BASE; fails on any
# finding. A changed header is checked through the source file of the same name, or else the
# first source file that includes it.
#   tools/tidy.sh [BASE]   (default: the commit named in .ci/tidy-base)
# Needs build/default/compile_commands.json (cmake --preset default).
set -euo pipefail
cd "$(dirname "$0")/.."
base=${1:-$(cat .ci/tidy-base)}
db=build/default
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
if [[ ! -f $db/compile_commands.json ]]; then
  echo "tidy: no $db/compile_commands.json; run cmake --preset default first" >&2
  exit 2
fi
mapfile -t changed < <(git diff --name-only --diff-filter=ACMR "$base" -- '*.cpp' '*.h')
mapfile -t known < <(python3 -c '
import json, os, sys
for e in json.load(open(sys.argv[1])):
    print(os.path.relpath(e["file"]))' "$db/compile_commands.json" | grep -v '^build/' | sort -u)
in_db() { printf '%s\n' "${known[@]}" | grep -qxF "$1"; }
sources=()
for f in "${changed[@]}"; do
  [[ -f $f ]] || continue
  if [[ $f == *.cpp ]]; then
    in_db "$f" && sources+=("$f") || echo "tidy: $f is not built by the default preset; skipped"
    continue
  fi
  sibling=${f%.h}.cpp
  if in_db "$sibling"; then
    sources+=("$sibling")
    continue
  fi
  user=$(git grep -l -F "/$(basename "$f")\"" -- '*.cpp' | while read -r u; do
           in_db "$u" && { echo "$u"; break; }; done || true)
  [[ -n $user ]] && sources+=("$user") || echo "tidy: no built source includes $f; skipped"
done
mapfile -t sources < <(printf '%s\n' "${sources[@]}" | grep . | sort -u)
if ((${#sources[@]} == 0)); then
  echo "tidy: no C++ source changed since $base"
  exit 0
fi
echo "tidy: ${#sources[@]} files since $base"
status=0
for f in "${sources[@]}"; do
  "$tidy" -p "$db" --quiet "$f" || status=1
done
exit $status
