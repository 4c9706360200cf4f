#!/bin/sh
# Measures how long after the end point's second the alarm's first sample reaches the null
# sink of a private PulseAudio daemon (needs pulseaudio installed): a real count of 2 s on
# the system clock, started at a random moment within a second, each run. Prints the median,
# the best and the worst. Usage: scripts/measure-end-point-latency.sh [build folder] [runs]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"${TMPDIR:-/tmp}/tavrel-build-latency"}
runs=${2:-24}
cmake -S "$source_dir" -B "$build_dir" -DTAVREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target end_point_latency -j4 >/dev/null
"$build_dir/bench/alert/end_point_latency" "$runs"
