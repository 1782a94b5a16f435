#!/usr/bin/env bash
# Compiles every demo program for all twelve fields, with compensation off and on, into one
# folder (one file per program, field and switch), so that two builds can be compared with
# `diff -r` before and after a change that must not alter the compiled output.
#   tools/demo-outputs.sh OUTDIR [KVN-COMPILE]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: tools/demo-outputs.sh OUTDIR [KVN-COMPILE]}
compile=${2:-build/default/apps/kvn-compile/kvn-compile}
mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
for comp in NO YES; do
  rm -rf "$home/h" && cp -r demo/home "$home/h"
  sed -i "s/^RCEnabled=.*/RCEnabled=$comp/" "$home/h/KVN.INI"
  for program in "$home"/h/programs/*; do
    [[ -f "$program" ]] || continue
    name=$(basename "$program")
    for field in $(seq 1 12); do
      "$compile" --home "$home/h" --field "$field" --stdout "$program" \
        >"$out/$name.CP$field.$comp" 2>"$out/$name.CP$field.$comp.log" || true
    done
  done
done
echo "$(ls "$out" | wc -l) files in $out"
