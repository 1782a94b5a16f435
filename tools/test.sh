#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
# Usage: tools/test.sh [preset]   (default: "default"; "asan" for the sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash tools/setup.sh
# Objects are shared through ccache with the other presets' checkouts and with the package build.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
