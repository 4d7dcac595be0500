#!/usr/bin/env bash
# tools/fuzz.sh [RUNS] [-- LIBFUZZER-OPTIONS...]: builds the libFuzzer targets
# (clang, AddressSanitizer + UndefinedBehaviorSanitizer, tree build-fuzz) and
# runs each for RUNS inputs (default 20000), starting from a small seed corpus.
#
#   bash tools/fuzz.sh                    # the bounded run of the test command
#   bash tools/fuzz.sh 2000000            # a longer run
#   bash tools/fuzz.sh 0 -- -max_total_time=3600   # an hour each (0: no run limit)
#
# A failing input is written to build-fuzz/fuzz-artifacts/ and the script
# exits non-zero; replay it with build-fuzz/tests/fuzz/velmora_fuzz_NAME FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20000}
[ "$#" -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
case "$runs" in
  ''|*[!0-9]*) echo "fuzz.sh: RUNS must be a whole number, not '$runs'" >&2; exit 2 ;;
esac

dir=build-fuzz
targets=(velmora_fuzz_restore velmora_fuzz_param_update)
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_SANITIZER=address -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

artifacts=$dir/fuzz-artifacts
mkdir -p "$artifacts"

# Seed corpus: a default state and its truncations for the restore, a few
# update records for the parameters.
restore_seeds=$dir/fuzz-corpus/restore
param_seeds=$dir/fuzz-corpus/param_update
mkdir -p "$restore_seeds" "$param_seeds"
zeros8='\x00\x00\x00\x00\x00\x00\x00\x00'
one8='\x00\x00\x00\x00\x00\x00\xf0\x3f'
# 1043, 243, 1.0f, then BOOST 20.0, OUTPUT 0, MODE 0, BYPASS 1.0 and five zeros.
state='\x13\x04\x00\x00\xf3\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x00\x00\x00\x34\x40'
state+="$zeros8$zeros8$one8$zeros8$zeros8$zeros8$zeros8$zeros8"
printf "$state" >"$restore_seeds/state84"
for n in 0 4 12 20 44 83; do head -c "$n" "$restore_seeds/state84" >"$restore_seeds/state$n"; done
# Update records: kind 1 (a known identifier by index) with a double; kind 5 renders a block.
printf '\x01\x04'"$zeros8"'\x01\x09'"$one8"'\x05\x01\x00'"$one8"'\x05' >"$param_seeds/switches"
printf '\x00\x01\x33''\x66\x66\x66\x66\x66\x66\xe6\x3f''\x05' >"$param_seeds/named"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
limit=$runs
[ "$runs" = 0 ] && limit=-1
for name in restore param_update; do
  echo "== fuzzing $name ($([ "$runs" = 0 ] && echo "no run limit" || echo "$runs runs"))"
  log=$dir/fuzz-$name.log
  status=0
  "$dir/tests/fuzz/velmora_fuzz_$name" -runs="$limit" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$@" "$dir/fuzz-corpus/$name" >"$log" 2>&1 || status=$?
  tail -n 12 "$log"
  if [ "$status" -ne 0 ]; then
    echo "fuzz.sh: velmora_fuzz_$name failed (status $status); the log is $log, the input in $artifacts" >&2
    exit 1
  fi
done
echo "== fuzzing passed"
