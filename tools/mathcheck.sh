#!/usr/bin/env bash
# tools/mathcheck.sh N [threads]: builds the plain tree's velmora-mathcheck
# and checks N random arguments per function (plus scans of 2^20 consecutive
# doubles around every branch boundary and threshold) against MPFR.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: tools/mathcheck.sh N [threads]" >&2
  exit 2
fi
dir=${VELMORA_BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja >/dev/null
cmake --build "$dir" -j 8 --target velmora-mathcheck
exec "$dir/tests/math/velmora-mathcheck" "$@"
