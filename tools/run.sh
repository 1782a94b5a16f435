#!/usr/bin/env bash
# Installs what is missing, builds korvane and starts it on a working copy of the demo home
# (build/demo-home, made on the first run so the tracked demo stays clean) with the virtual
# controller in process. Press F2 to run the demo run list, F3 to stop.
# Without a display it takes a screenshot of every tab and dialog instead (under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target korvane kvn-compile
home=build/demo-home
if [[ ! -d "$home" ]]; then
  cp -r demo/home "$home"
  echo "demo home copied to $home"
fi
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/default/apps/korvane/korvane --home "$home" "$@"
fi
echo "no display: writing screenshots of the station under Xvfb instead"
exec bash tools/screenshots build/screenshots
