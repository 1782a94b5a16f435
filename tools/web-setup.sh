#!/usr/bin/env bash
# Installs the pinned npm packages of web/package-lock.json into web/node_modules: MQTT.js,
# which the build copies into the dashboard page, and puppeteer-core, which drives Debian's
# chromium in the dashboard's test and benchmark. Does nothing when that lock is installed.
#   tools/web-setup.sh            fails without npm
#   tools/web-setup.sh --if-npm   only says so (tools/setup.sh: the station builds without it)
set -euo pipefail
if ! command -v npm >/dev/null 2>&1; then
  echo "npm is missing (tools/setup.sh installs it): the dashboard page has no MQTT library" >&2
  [[ ${1:-} == --if-npm ]] && exit 0
  exit 1
fi
cd "$(dirname "$0")/../web"
stamp=node_modules/.kvn-lock.sha256
want=$(sha256sum package-lock.json | cut -d' ' -f1)
if [[ -f $stamp && $(cat "$stamp") == "$want" && -f node_modules/mqtt/dist/mqtt.min.js ]]; then
  exit 0
fi
npm ci --no-audit --no-fund --loglevel=error
echo "$want" > "$stamp"
