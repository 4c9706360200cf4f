#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the alert's sound latencies against a private PulseAudio daemon with a null sink
# (needs pulseaudio installed): PlayAction to the first sample at the sink, StopOutput to
# silence. Usage: scripts/measure-alert-latency.sh [build folder] [runs]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"${TMPDIR:-/tmp}/tavrel-build-latency"}
runs=${2:-10}
cmake -S "$source_dir" -B "$build_dir" -DTAVREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target alert_latency -j"$(nproc)" >/dev/null
"$build_dir/bench/alert/alert_latency" "$runs"
