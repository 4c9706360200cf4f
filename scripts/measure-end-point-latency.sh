#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures how long after the end point's second the alarm's first sample above -40 dBFS
# reaches the null sink of a private PulseAudio daemon (needs pulseaudio and parec): a real
# count of 2 s on the system clock, started at a random moment within a second, each run,
# with the default built-in sound, then with a WAV tone that starts at once, then with the
# volume override at level 5 and at level 3 (raising a sink at 30 %); then the same for the
# real program with its default settings, its window on X11 (Xvfb) and on Wayland (headless
# weston), started with `tavrel --start 2` (scripts/measure-end-point-program.py). The monitor
# is recorded with `parec --latency-msec=10`; a sample's wall time is the arrival of its read
# less the samples after it in that read. Prints the median, the best and the worst.
# Usage: scripts/measure-end-point-latency.sh [build folder] [runs]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"${TMPDIR:-/tmp}/tavrel-build-latency"}
runs=${2:-32}
cmake -S "$source_dir" -B "$build_dir" -DTAVREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target end_point_latency tavrel -j4 >/dev/null
"$build_dir/bench/alert/end_point_latency" "$runs"
"$build_dir/bench/alert/end_point_latency" "$runs" tone
# The volume override: level 5 on a sink at 100 % (nothing to raise), and level 3 on a sink
# at 30 %, which it raises.
"$build_dir/bench/alert/end_point_latency" "$runs" default 0xFFFFFFFF
TAVREL_LATENCY_SINK_PERCENT=30 "$build_dir/bench/alert/end_point_latency" "$runs" default 0x99999999
python3 "$source_dir/scripts/measure-end-point-program.py" "$build_dir" "$runs" both
