#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up and builds Tavrel with AddressSanitizer and UndefinedBehaviorSanitizer, checks that
# the sources build without GNU-only calls, runs the whole test suite and the Debian package's
# tests, then runs the alert tests again under ThreadSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
jobs=$(nproc)

# The Debian package's tests (label package) build a package of their own; they run where
# dpkg-buildpackage is installed, after the suite, one at a time.
package_tests=OFF
if command -v dpkg-buildpackage >/dev/null; then package_tests=ON; fi

build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_SANITIZE=ON \
      -DTAVREL_PACKAGE_TESTS=$package_tests
cmake --build "$build" -j "$jobs"
# No call that only the GNU C library has, where a musl system would not build.
"$top/scripts/check-portable.sh" "$build"
# A case that fails is run once more on its own and must pass then: a few cases that wait on
# the file system, the window system or a sound server have failed under a fully loaded
# machine and passed alone (see docs/ARCHITECTURE.md, Tests). A case that fails twice fails the
# run, and ctest lists every case that needed the second run.
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE package --repeat until-pass:2
if [ "$package_tests" = ON ]; then
  ctest --test-dir "$build" --output-on-failure -L package
else
  echo "test.sh: dpkg-buildpackage is missing, so the package tests do not run"
fi

if [ "${TAVREL_SKIP_TSAN:-0}" != 1 ]; then
  tsan="$top/build-tsan"
  cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVREL_TSAN=ON
  cmake --build "$tsan" -j "$jobs"
  ctest --test-dir "$tsan" --output-on-failure -L alert -j "$jobs" --repeat until-pass:2
fi
