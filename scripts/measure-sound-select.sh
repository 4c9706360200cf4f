#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures the Sound Select dialog against a private PulseAudio daemon with a null sink
# (needs pulseaudio installed): Play Sound and a selection with Automatic Play to the first
# sample at the sink, Stop to silence, and the fill of a sound list of 2 000 files.
# Usage: scripts/measure-sound-select.sh [build folder] [runs]
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"${TMPDIR:-/tmp}/tavrel-build-latency"}
runs=${2:-10}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DTAVREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" --target soundselect_latency -j4 >/dev/null
"$build_dir/bench/soundselect/soundselect_latency" "$runs"
