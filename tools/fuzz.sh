#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs one of them.
#
#   tools/fuzz.sh TARGET SECONDS [libFuzzer options...]   run fuzz_TARGET for SECONDS
#   tools/fuzz.sh all SECONDS                              run every target in turn
#   tools/fuzz.sh list                                     name the targets
#
# Targets: compile expression ini grid reply simcommand. Inputs start from the committed seeds
# in fuzz/corpus/TARGET; what the run finds new goes to build/fuzz/work/TARGET (not committed).
# Every committed input is run first, so a finding once saved into fuzz/corpus/TARGET stays a
# regression input. On a finding the run stops, the input is left in build/fuzz/findings/
# and the exit status is not 0: copy that file into fuzz/corpus/TARGET once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(compile expression ini grid reply simcommand)

if [[ ${1:-} == list ]]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if (($# < 2)); then
  sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
target=$1
seconds=$2
shift 2

# clang and its libFuzzer runtime from Debian, installed only when missing.
have_libfuzzer() {
  command -v clang++ >/dev/null &&
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null
}
if ! have_libfuzzer; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  command -v clang++ >/dev/null || apt-get install -y -qq --no-install-recommends clang
  major=$(clang++ -dumpversion | cut -d. -f1)
  apt-get install -y -qq --no-install-recommends "libclang-rt-$major-dev"
  have_libfuzzer || { echo "fuzz.sh: clang cannot link libFuzzer" >&2; exit 1; }
fi
command -v cmake >/dev/null && command -v ninja >/dev/null || bash tools/setup.sh

cmake --preset fuzz >/dev/null
if [[ $target == all ]]; then
  cmake --build --preset fuzz
  status=0
  for t in "${targets[@]}"; do
    bash "$0" "$t" "$seconds" "$@" || status=1
  done
  exit $status
fi
[[ " ${targets[*]} " == *" $target "* ]] || { echo "fuzz.sh: no target $target" >&2; exit 2; }
cmake --build --preset fuzz --target "fuzz_$target"

work=build/fuzz/work/$target
findings=build/fuzz/findings/$target
mkdir -p "$work" "$findings" "fuzz/corpus/$target"
echo "== fuzz_$target for ${seconds}s"
exec build/fuzz/fuzz/fuzz_"$target" "$work" "fuzz/corpus/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$@"
