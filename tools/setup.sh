#!/usr/bin/env bash
# Installs the Debian packages the project builds with, skipping those already installed.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6serialport6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libpolyclipping-dev zlib1g-dev
  xvfb xauth ccache
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
