#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
# Usage: tools/test.sh [preset]   (default: "default"; "asan" for the sanitizer build)
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
bash tools/setup.sh
# Objects are shared through ccache with the other checkouts and with the package build (whose
# objects are the same with or without -Werror).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_IGNOREOPTIONS=-Werror
# A warning fails the default build here, as it does in CI. (The sanitizer build keeps
# warnings as warnings: its -O1 with the sanitizers is not yet checked for warnings.)
werror=OFF
[[ $preset == default ]] && werror=ON
cmake --preset "$preset" -DKVN_WARNINGS_AS_ERRORS=$werror >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j2
