#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# CPU of the whole program while a count runs: starts Tavrel on the offscreen platform at
# 480 x 800, sets 10 minutes on the Simple panel, starts the count, and reads the process's
# CPU time (user + system, from /proc) over the 60 s that follow. Goal: below 0.5 % of one
# core.
#
#   bench/panels/count_cpu.sh [build folder]     (a Release build gives the real figure)
set -eu

here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
seconds=${COUNT_SECONDS:-60}
work=$(mktemp -d)
trap 'rm -rf "$work"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT INT TERM
mkdir -p "$work/config" "$work/run"
chmod 700 "$work/run"

# exec: the background job becomes the program itself, so its pid is the program's.
run() {
    exec env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
        HOME="$work" TAVREL_SCREENSHOT="$work/end.png" TAVREL_SCREENSHOT_SIZE=480x800 \
        TAVREL_SCREENSHOT_STEPS="$2" "$1" >"$work/log" 2>&1
}

# The real program when it runs the screenshot steps, else the driver that starts the same
# application object.
program=$build/tavrel
if [ -x "$program" ]; then
    rm -f "$work/end.png"
    (run "$program" "") &
    probe=$!
    sleep 5
    kill "$probe" 2>/dev/null || true
    wait "$probe" 2>/dev/null || true
    [ -s "$work/end.png" ] || program=$build/bench/panels/panels_snapshot
else
    program=$build/bench/panels/panels_snapshot
fi
[ -x "$program" ] || { echo "count_cpu.sh: build Tavrel with -DTAVREL_BENCH=ON first" >&2; exit 1; }

ticks=$(getconf CLK_TCK)
cpu_of() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

(run "$program" "1010,1004,wait:$(( (seconds + 4) * 1000 ))") &
pid=$!
sleep 2
start=$(cpu_of "$pid")
sleep "$seconds"
end=$(cpu_of "$pid")
wait "$pid" || true
pid=
used=$(( end - start ))
awk -v used="$used" -v hz="$ticks" -v s="$seconds" -v p="$(basename "$program")" 'BEGIN {
    cpu = used / hz
    printf "%s: %.2f s of CPU in %d s of counting = %.3f %% of one core\n", p, cpu, s, 100 * cpu / s
}'
