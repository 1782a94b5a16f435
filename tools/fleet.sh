#!/usr/bin/env bash
# A plant in one machine: N headless stations against N kvn-sim on loopback, real Mosquitto
# brokers and a plant subscriber; prints the broker's traffic, the delay to the subscriber,
# CPU and memory per station and lost or duplicated job events. A benchmark, run by hand.
#
# Usage: tools/fleet.sh N [--layout one|two|both] [--seconds S] [--speed F] [--build DIR]
#   --layout  one broker, two brokers joined by a bridge (subscriber on the first), or both
#             in turn (default)
#   --seconds longest time the stations are given for their run lists (default 120)
#   --speed   the virtual controllers' clock factor (default 4)
#   --build   the build directory holding korvane and kvn-sim (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
exec nice python3 tools/fleet/fleet.py "$@"
