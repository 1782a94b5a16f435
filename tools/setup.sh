#!/usr/bin/env bash
# Installs the Debian packages the project builds with, skipping those already installed.
# apt-get runs only when a package is really missing; without root it goes through sudo when
# that is available, else the script names the command to run and fails.
#   tools/setup.sh           install what is missing, then the dashboard's npm packages
#   tools/setup.sh --check   only list what is missing (exit 1 when something is)
#   tools/setup.sh --list    print the package names
# The names are real packages (a virtual name is never "installed" and would send every
# start to apt-get).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpolyclipping-dev zlib1g-dev
  qt6-svg-dev mosquitto libmosquitto-dev mosquitto-clients
  xvfb xauth ccache
  chromium nodejs
  libzint-dev zbar-tools
  dpkg-dev file lintian help2man man-db
  time clang-format clang-tidy
)
# npm comes with some nodejs builds (which then conflict with Debian's npm package): it is
# asked for only when the command is missing.
command -v npm >/dev/null 2>&1 || packages+=(npm)
mode=${1:-install}
here=${BASH_SOURCE[0]%/*}
[[ $here == "${BASH_SOURCE[0]}" ]] && here=.
if [[ $mode == --list ]]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  [[ $mode == --check ]] || bash "$here/web-setup.sh" --if-npm
  exit 0
fi
echo "missing packages: ${missing[*]}"
[[ $mode == --check ]] && exit 1
apt=(apt-get)
if [[ $(id -u) -ne 0 ]]; then
  if command -v sudo >/dev/null 2>&1; then
    apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
  else
    echo "not root and no sudo: install them with" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
bash "$here/web-setup.sh" --if-npm
