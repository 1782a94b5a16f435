#!/usr/bin/env bash
# Rewrites the golden files of tests/golden/expected from the current build. Run it only when
# a change of the compiled output is meant, then review `git diff tests/golden` before
# committing: the golden test itself never writes them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target kvn_golden_tests
KVN_REGENERATE_GOLDEN=1 build/default/tests/golden/kvn_golden_tests --gtest_brief=1 >/dev/null
build/default/tests/golden/kvn_golden_tests --gtest_brief=1
git status --short tests/golden
