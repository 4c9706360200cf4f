#!/usr/bin/env bash
# Sets up and builds Tavrel with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite, then runs the alert tests again under ThreadSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)

build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ "${TAVREL_SKIP_TSAN:-0}" != 1 ]; then
  tsan="$top/build-tsan"
  cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_TSAN=ON
  cmake --build "$tsan" -j "$jobs"
  ctest --test-dir "$tsan" --output-on-failure -L alert -j "$jobs"
fi
