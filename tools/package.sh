#!/usr/bin/env bash
# Builds the Debian package from a Release build in build/package (no tests, no benchmarks;
# Debian's hardening flags; man pages from each program's --help) and checks it with lintian.
#   tools/package.sh          writes build/package/deb/korvane_VERSION_ARCH.deb
# Install it with: apt-get install ./build/package/deb/korvane_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build=build/package
bash tools/setup.sh

# Debian's build flags (-O2, hardening), without debug information (the package is stripped
# anyway) and in place of CMake's -O3; the build path is mapped away so that it does not end up
# in the binaries.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
CXXFLAGS="$(sed -E 's/(^| )-g( |$)/ /' <<<"$CXXFLAGS") -ffile-prefix-map=$root=."
# Objects come from the cache when another checkout built them with the same flags.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DKVN_BUILD_TESTS=OFF -DKVN_BUILD_BENCH=OFF -DKVN_BUILD_MAN=ON \
  -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
nice cmake --build "$build"
rm -rf "$build/deb"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/deb/korvane_*.deb)
echo "package: $deb"
# Errors fail the build; the warnings that stay are explained in the README.
lintian --fail-on error "$deb"
