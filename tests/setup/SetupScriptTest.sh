#!/usr/bin/env bash
# tools/setup.sh against stand-ins for dpkg-query, apt-get, sudo and id: apt-get runs only
# for packages really missing, and every name it checks is a real package.
set -uo pipefail
script=${1:?usage: SetupScriptTest.sh path/to/setup.sh}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

mkdir "$work/bin"
# dpkg-query: installed unless named in $MISSING.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
p=${!#}
if [[ " $MISSING " == *" $p "* ]]; then echo -n "unknown ok not-installed"; else echo -n "install ok installed"; fi
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "apt-get $*" >>"$LOG"
STUB
cat >"$work/bin/id" <<'STUB'
#!/usr/bin/env bash
echo "$UID_STUB"
STUB
chmod +x "$work/bin/"*

run() { # run UID MISSING [sudo] -> exit code; log in $work/log
  rm -f "$work/log"
  local path="$work/bin"
  if [[ ${3:-} == sudo ]]; then
    mkdir -p "$work/sudo"
    printf '#!/usr/bin/env bash\necho sudo >>"$LOG"\nwhile [[ $1 == *=* ]]; do shift; done\nexec "$@"\n' >"$work/sudo/sudo"
    chmod +x "$work/sudo/sudo"
    path="$work/sudo:$path"
  fi
  # Only the stand-ins and the basic tools: no real apt-get or sudo is reachable.
  mkdir -p "$work/base"
  for t in bash grep printf echo env; do
    [[ -e "$work/base/$t" ]] || ln -s "$(command -v $t)" "$work/base/$t" 2>/dev/null
  done
  UID_STUB=$1 MISSING=$2 LOG="$work/log" PATH="$path:$work/base" bash "$script" >"$work/out" 2>&1
}

run 1000 ""
[[ $? -eq 0 ]] || fail "all installed: exit code"
[[ ! -e "$work/log" ]] || fail "all installed: apt-get ran: $(cat "$work/log")"

run 0 "xvfb ccache"
[[ $? -eq 0 ]] || fail "root, two missing: exit code"
grep -q "install -y -qq --no-install-recommends xvfb ccache$" "$work/log" ||
  fail "root, two missing: $(cat "$work/log" 2>/dev/null)"

run 1000 "xvfb"
[[ $? -ne 0 ]] || fail "no root, no sudo: reported success"
[[ ! -e "$work/log" ]] || fail "no root, no sudo: apt-get ran"
grep -q "apt-get install --no-install-recommends xvfb" "$work/out" || fail "no root: no hint"

run 1000 "xvfb" sudo
grep -q "^sudo" "$work/log" && grep -q "apt-get install .* xvfb$" "$work/log" ||
  fail "no root, sudo: $(cat "$work/log" 2>/dev/null)"

UID_STUB=0 MISSING=xvfb LOG="$work/log" PATH="$work/bin:$work/base" bash "$script" --check >/dev/null 2>&1 &&
  fail "--check with a package missing: exit 0"

# Every name is a real package, not a virtual one that nothing installs under its name.
# (apt-cache shows nothing at all for a purely virtual name.)
if command -v apt-cache >/dev/null 2>&1; then
  mapfile -t names < <(bash "$script" --list)
  shown=$(apt-cache show --no-all-versions "${names[@]}" 2>/dev/null | sed -n 's/^Package: //p')
  for p in "${names[@]}"; do
    grep -qx -- "$p" <<<"$shown" || fail "not a real package: $p"
  done
fi

((fails == 0)) && echo "setup.sh: all cases pass"
exit $((fails > 0))
