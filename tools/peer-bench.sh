#!/usr/bin/env bash
# Paired benchmark against a well-known open G-code parser and toolpath interpreter (npm
# "gcode-parser" and "gcode-toolpath", pinned below). The same N straight routing moves are
# written in our dialect (a program for kvn-compile on a copy of the demo home, field S) and in
# plain G-code; each pair runs A B A B in one go and the whole process is measured with GNU
# time: wall time, CPU (user + system) and peak resident memory, then the ratios ours / peer.
#   tools/peer-bench.sh [SIZES...]          (default: 100000 1000000)
# Environment: PAIRS (default 2), KVN_COMPILE (default build/default/apps/kvn-compile/kvn-compile).
# Everything it installs or writes stays in build/peer-bench; run it by hand, not in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
compile=${KVN_COMPILE:-$root/build/default/apps/kvn-compile/kvn-compile}
pairs=${PAIRS:-2}
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(100000 1000000)
parser_version=2.2.0
toolpath_version=3.0.0
scratch=$root/build/peer-bench
[[ -x $compile ]] || { echo "peer-bench: build kvn-compile first ($compile)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "peer-bench: needs GNU time (apt-get install time)" >&2; exit 2; }
mkdir -p "$scratch"

# The peer, in the scratch folder only.
if ! (cd "$scratch" && node -e "
  const p = require('gcode-parser/package.json'), t = require('gcode-toolpath/package.json');
  process.exit(p.version === '$parser_version' && t.version === '$toolpath_version' ? 0 : 1);
" 2>/dev/null); then
  [[ -f $scratch/package.json ]] || echo '{"private":true}' >"$scratch/package.json"
  (cd "$scratch" && npm install --no-audit --no-fund --silent --save-exact \
    "gcode-parser@$parser_version" "gcode-toolpath@$toolpath_version")
fi
cat >"$scratch/parse.js" <<'EOF'
// Parses the whole file as the peer's own file reader does, keeping its results.
const m = require('gcode-parser');
const parseFile = m.parseFile || (m.default && m.default.parseFile);
parseFile(process.argv[2], (err, results) => {
  if (err) { console.error(err); process.exit(1); }
  if (!results || results.length === 0) process.exit(1);
});
EOF
cat >"$scratch/toolpath.js" <<'EOF'
// Interprets the whole file into lines and arcs, counting them.
const m = require('gcode-toolpath');
const Toolpath = m.default || m;
let n = 0;
const toolpath = new Toolpath({ addLine: () => { ++n; }, addArcCurve: () => { ++n; } });
toolpath.loadFromFile(process.argv[2], (err) => {
  if (err) { console.error(err); process.exit(1); }
  if (n === 0) process.exit(1);
});
EOF

# A home of our own, so that the compiled files land in the scratch folder.
rm -rf "$scratch/home" && cp -r demo/home "$scratch/home"
rm -rf "$scratch/home/programs" && mkdir -p "$scratch/home/programs"

write_programs() { # N
  local n=$1
  awk -v n="$n" 'BEGIN {
    ours = ENVIRON["OURS"]; peer = ENVIRON["PEER"];
    printf "G71 X2000 Y800 Z18\r\n(PEER BENCHMARK)\r\nG88 X10 Y10 Z6 P5 T28 F6000\r\n" > ours;
    printf "G21\nG90\nG0 X10 Y10\nG1 Z-6 F6000\n" > peer;
    for (i = 0; i < n; ++i) {
      x = 10 + (i * 7) % 1900; y = 10 + (i * 13) % 700;
      printf "G1 X%d Y%d\r\n", x, y > ours;
      printf "G1 X%d Y%d\n", x, y > peer;
    }
  }'
}

# Runs a command under GNU time; prints "wall cpu rssMB".
measure() {
  if ! /usr/bin/time -o "$scratch/time.out" -f '%e %U %S %M' "$@" >/dev/null 2>&1; then
    echo "peer-bench: failed: $*" >&2
    exit 1
  fi
  awk '{ printf "%.3f %.3f %.1f\n", $1, $2 + $3, $4 / 1024 }' "$scratch/time.out"
}

# Mean of each column over the runs given on standard input.
mean() { awk '{ w += $1; c += $2; if ($3 > m) m = $3; ++k } END { printf "%.3f %.3f %.1f\n", w / k, c / k, m }'; }

row() { # label ours-command -- peer-command
  local label=$1; shift
  local ours=() peer=()
  while [[ $1 != -- ]]; do ours+=("$1"); shift; done
  shift
  peer=("$@")
  local a="" b=""
  for ((p = 0; p < pairs; ++p)); do
    a+="$(measure "${ours[@]}")"$'\n'
    b+="$(measure "${peer[@]}")"$'\n'
  done
  read -r aw ac am < <(printf '%s' "$a" | mean)
  read -r bw bc bm < <(printf '%s' "$b" | mean)
  awk -v l="$label" -v aw="$aw" -v ac="$ac" -v am="$am" -v bw="$bw" -v bc="$bc" -v bm="$bm" 'BEGIN {
    printf "| %s | %.3f s, CPU %.3f s, %.0f MB | %.3f s, CPU %.3f s, %.0f MB | wall %.3f, CPU %.3f, peer/ours %.1fx |\n",
      l, aw, ac, am, bw, bc, bm, aw / bw, ac / bc, bw / aw }'
}

echo "pairs A B A B: $pairs each; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "| work | ours | peer | ours / peer |"
echo "|---|---|---|---|"
for n in "${sizes[@]}"; do
  ours=$scratch/home/programs/MOVES$n
  peer=$scratch/moves$n.nc
  OURS=$ours PEER=$peer write_programs "$n"
  rm -rf "$scratch/home/programs/CMP"
  row "$n moves: compile vs parse" "$compile" --home "$scratch/home" --field S "$ours" \
    -- node "$scratch/parse.js" "$peer"
  row "$n moves: compile --stats vs toolpath" "$compile" --home "$scratch/home" --field S --stats \
    "$ours" -- node "$scratch/toolpath.js" "$peer"
done
echo "input: $(du -h "$ours" | cut -f1) ours, $(du -h "$peer" | cut -f1) peer (largest size)"
