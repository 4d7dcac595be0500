#!/usr/bin/env bash
# Sets up the machine, builds the project and runs every test:
#   0. the code style: every C and C++ file follows .clang-format;
#   1. the plain build: all tests; then all of them again with the C library
#      held to its baseline (non-AVX2, non-FMA) code, and again with the
#      signal path forced onto SSE2, since neither may change a bit;
#   2. an AddressSanitizer + UndefinedBehaviorSanitizer build: all tests;
#   3. a ThreadSanitizer build: the tests labelled "concurrency";
#   4. the libFuzzer targets (clang), each for a bounded number of runs.
# VELMORA_QUICK=1 runs only the plain build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
jobs=$(nproc)

echo "== checking the format"
bash tools/format.sh --check

run_tree() { # DIR CTEST-ARGS... -- CMAKE-ARGS...
  local dir=$1; shift
  local ctest_args=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do ctest_args+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  echo "== building $dir"
  bash tools/build.sh "$dir" "$@"
  echo "== testing $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "${ctest_args[@]}"
}

run_tree build -- -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== testing build with the C library on its baseline code"
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA ctest --test-dir build --output-on-failure -j "$jobs"
echo "== testing build with VELMORA_SIMD=sse2"
VELMORA_SIMD=sse2 ctest --test-dir build --output-on-failure -j "$jobs"
if [ "${VELMORA_QUICK:-0}" != 1 ]; then
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tree build-asan -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZER=address -DVELMORA_BUILD_BENCH=OFF
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    run_tree build-tsan -L concurrency -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZER=thread -DVELMORA_BUILD_BENCH=OFF
  echo "== fuzzing (bounded)"
  bash tools/fuzz.sh 20000
fi
echo "== all test trees passed"
