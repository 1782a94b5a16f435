#!/usr/bin/env bash
# Builds the Debian package in build/package (no tests, no benchmarks; Debian's hardening flags;
# man pages from each program's --help) and checks it with lintian.
#   tools/package.sh          writes build/package/deb/korvane_VERSION_ARCH.deb
# Install it with: apt-get install ./build/package/deb/korvane_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build=build/package
bash tools/setup.sh

# The same configuration and flags as the default preset (Debian's hardening comes from the
# project's KVN_HARDEN option), so that after the tested build every object comes from the cache;
# the debug information is stripped when the package is made.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_IGNOREOPTIONS=-Werror

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DKVN_BUILD_TESTS=OFF -DKVN_BUILD_BENCH=OFF -DKVN_BUILD_MAN=ON \
  -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= >/dev/null
nice cmake --build "$build"
rm -rf "$build/deb"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/deb/korvane_*.deb)
echo "package: $deb"
# Errors fail the build; the warnings that stay are explained in the README.
lintian --fail-on error "$deb"
