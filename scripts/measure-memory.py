#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the resident memory of the real program against the floor (the bare Qt label
window of bench/barewindow, built with -DTAVREL_BENCH=ON) on a private Xvfb, 2 s after the
first panel is shown and again while a count runs, and tells where the difference lies: the
resident kilobytes of each mapping (/proc/PID/smaps), grouped by file (the heap, the stacks
and the anonymous mappings each as one).

usage: scripts/measure-memory.py BUILD_DIR [RUNS]
"""
import collections
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, wait_on_bus


def resident_by_mapping(pid):
    """Resident kB per mapping name, and the whole (the sum of Rss, as VmRSS counts it)."""
    sizes = collections.Counter()
    name = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if not fields:
                continue
            if "-" in fields[0] and len(fields) >= 5 and not fields[0].endswith(":"):
                name = fields[5] if len(fields) > 5 else "[anonymous]"
                name = os.path.basename(name) if name.startswith("/") else name
            elif fields[0] == "Rss:":
                sizes[name] += int(fields[1])
    return sizes, sum(sizes.values())


def one_run(binary, args, display, home, count=None):
    env = program_env(home, "xcb")
    env["DISPLAY"] = display
    env["TAVREL_DIAGNOSTICS"] = "1"
    env["PULSE_SERVER"] = "unix:/nonexistent"
    bus = start_bus(home, env)
    proc = subprocess.Popen([binary] + args, env=env, stderr=subprocess.PIPE, text=True)
    try:
        for line in proc.stderr:
            if "first panel shown" in line:
                break
        time.sleep(2.0)
        shown = resident_by_mapping(proc.pid)
        counting = None
        if count:
            wait_on_bus(count, env, proc)
            subprocess.run([count, "--start", "10:00"], env=env, check=True)
            time.sleep(2.0)
            counting = resident_by_mapping(proc.pid)
            # A count left running keeps its wake-up helper until the count's end.
            subprocess.run([count, "--stop"], env=env, capture_output=True)
            subprocess.run([count, "--clear"], env=env, capture_output=True)
        return shown, counting
    finally:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
        bus.terminate()
        bus.wait()


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tavrel = os.path.join(build, "tavrel")
    floor = os.path.join(build, "bench", "barewindow", "bare_window")
    if not os.path.exists(floor):
        sys.exit(f"{floor} is missing: configure {build} with -DTAVREL_BENCH=ON")
    display = ":%d" % (200 + os.getpid() % 500)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1.0)
    try:
        floors, shown, counting = [], [], []
        for _ in range(runs):
            with tempfile.TemporaryDirectory() as home:
                floors.append(one_run(floor, [], display, home)[0])
            with tempfile.TemporaryDirectory() as home:
                s, c = one_run(tavrel, [], display, home, count=tavrel)
                shown.append(s)
                counting.append(c)
    finally:
        xvfb.terminate()
        xvfb.wait()

    def median_mb(samples):
        return statistics.median(total for _, total in samples) / 1024.0

    base = median_mb(floors)
    for label, samples in (("2 s after the first panel", shown), ("while counting", counting)):
        mb = median_mb(samples)
        print(f"{label}: {mb:.1f} MB against {base:.1f} MB for the bare label window "
              f"({mb / base:.2f} x), medians of {runs} runs")
    # Where the difference lies, in the median run of each: the shown window against the
    # floor, and the count against the shown window.
    def median_run(samples):
        return sorted(samples, key=lambda s: s[1])[len(samples) // 2][0]

    def print_difference(title, more, less):
        diff = {name: more.get(name, 0) - less.get(name, 0) for name in set(more) | set(less)}
        print(f"\nresident kB {title}, by mapping:")
        for name, kb in sorted(diff.items(), key=lambda item: -abs(item[1]))[:25]:
            if kb:
                print(f"  {kb:8d}  {name}")

    print_difference("beyond the floor (2 s after the first panel)", median_run(shown),
                     median_run(floors))
    print_difference("while counting beyond the shown window", median_run(counting),
                     median_run(shown))


if __name__ == "__main__":
    main()
