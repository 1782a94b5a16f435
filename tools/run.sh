#!/usr/bin/env bash
# Installs what is missing, builds, and compiles the demo programs for a back and a front field.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target kvn-compile
home=demo/home
for field in S FS; do
  echo "== field $field"
  build/default/apps/kvn-compile/kvn-compile --home "$home" --field "$field" "$home"/programs/*.NC || true
done
