#!/bin/sh
# Runs the dashboard's browser test; skips (77) only when node or chromium is not installed.
command -v node >/dev/null 2>&1 || { echo "node is not installed: dashboard test skipped"; exit 77; }
command -v chromium >/dev/null 2>&1 || { echo "chromium is not installed: dashboard test skipped"; exit 77; }
exec node "$(dirname "$0")/dashboard.test.mjs" "$@"
