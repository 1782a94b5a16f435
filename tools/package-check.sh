#!/usr/bin/env bash
# CI: builds the package, installs it as an administrator would, runs the programs from the
# installed files only (never the build tree) for a user with a fresh home, then removes the
# package and checks that nothing of it is left outside that user's home. Needs root (or sudo)
# and a machine where installing a package does no harm.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/package.sh
deb=$(realpath build/package/deb/korvane_*.deb)
version=$(dpkg-deb -f "$deb" Version)
sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
work=$(mktemp -d "${TMPDIR:-/tmp}/kvn_package_XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "package check: $*" >&2; exit 1; }

# Every path outside the places that change on their own (caches, logs, apt's and dpkg's own
# records, temporaries, the checkout and the homes).
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/tmp -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
    -o -path /var/lib/dpkg -o -path /home -o -path /root -o -path "$HOME" -o -path "$PWD" \
    -o -path /work \) -prune -o -print | sort
}
snapshot >"$work/before"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
[[ -d /usr/share/korvane/home ]] || fail "no demo home in /usr/share/korvane"

# A user who has never started it: no --home, no KVN_HOME, a home directory of its own.
user="$work/user"
mkdir -p "$user"
as_user() { env -u KVN_HOME -u XDG_DATA_HOME HOME="$user" "$@"; }
for p in korvane kvn-compile kvn-sim kvn-label; do
  [[ $(as_user "/usr/bin/$p" --version) == "$p $version" ]] || fail "$p --version is not $p $version"
done

# The compiler on the installed demo home, read only (compiled lines to standard output).
demo=/usr/share/korvane/home
as_user /usr/bin/kvn-compile --home "$demo" --field S --stdout "$demo/programs/DOOR" \
  >"$work/door.cmp" 2>"$work/compile.log" || fail "kvn-compile on the demo home: $(cat "$work/compile.log")"
[[ -s $work/door.cmp ]] || fail "kvn-compile wrote no compiled lines"

# The station's first start makes the user's home from the demo home and says so.
as_user xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" \
  env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1 \
  /usr/bin/korvane --no-about --screenshots "$work/shots" >"$work/korvane.log" 2>&1 ||
  fail "korvane: $(cat "$work/korvane.log")"
grep -q "korvane: first start: made the home $user/.local/share/korvane as a copy of the demo home $demo" \
  "$work/korvane.log" || fail "no first-start line: $(cat "$work/korvane.log")"
shots=$(find "$work/shots" -name '*.png' | wc -l)
((shots > 10)) || fail "korvane wrote only $shots screenshots"
# The compiler then uses that home, and leaves the home as it is.
as_user /usr/bin/kvn-compile --field S "$user/.local/share/korvane/programs/DOOR" \
  2>"$work/compile2.log" || fail "kvn-compile on the user's home: $(cat "$work/compile2.log")"
[[ -f $user/.local/share/korvane/programs/CMP/DOOR.CP3 ]] || fail "no compiled file in the user's home"
grep -q "first start" "$work/compile2.log" && fail "the existing home was made again"

MANPAGER=cat MANWIDTH=80 man kvn-compile 2>/dev/null | grep -q -- '--field' ||
  fail "man kvn-compile does not show the options"
[[ -z $(find /etc/systemd/system -name kvn-sim.service 2>/dev/null) ]] ||
  fail "the kvn-sim unit was enabled by the installation"

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq korvane >/dev/null
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
  cat "$work/left" >&2
  fail "the system differs after removing the package"
fi
echo "package check passed: $(basename "$deb")"
