#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures one count tick (clock read, update, check points, display format expansion and
# text comparison) with Google Benchmark in a release build, and the heap allocations per
# tick. Usage: scripts/bench-engine.sh [build folder] [benchmark options...]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"${TMPDIR:-/tmp}/tavrel-build-bench-engine"}
[ $# -gt 0 ] && shift
cmake -S "$source_dir" -B "$build_dir" -DTAVREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target engine_bench -j"$(nproc)" >/dev/null
"$build_dir/bench/engine/engine_bench" "$@"
