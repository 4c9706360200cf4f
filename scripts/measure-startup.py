#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the time from exec to the first panel shown and the resident memory after
start-up of the real program, on the offscreen platform with settings of its own.

usage: scripts/measure-startup.py [--loaded-disk] BUILD_DIR [RUNS]

With --loaded-disk a parallel dd writes with oflag=direct to the settings' file system for
the whole measurement, so that every flush the program waits for shows. The floor, the bare
Qt label window of bench/barewindow (built with -DTAVREL_BENCH=ON), is measured in the same
run when it is there.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(binary, home=None):
    """One start and stop. With home, the settings of earlier runs in that folder are kept
    (a later start); without, every run is a first start on empty settings."""
    with tempfile.TemporaryDirectory() as scratch:
        home = home or scratch
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "offscreen",
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            "TAVREL_DIAGNOSTICS": "1",
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        start = time.monotonic()
        proc = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE, text=True)
        shown = None
        for line in proc.stderr:
            if "first panel shown" in line:
                shown = (time.monotonic() - start) * 1000.0
                break
        time.sleep(1.0)  # let start-up settle before reading the memory
        rss_kb = 0
        with open(f"/proc/{proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    rss_kb = int(line.split()[1])
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
        return shown, rss_kb / 1024.0


def start_disk_load(folder):
    """A writer that keeps the disk busy: direct writes of 64 MB, again and again."""
    target = os.path.join(folder, "load")
    return subprocess.Popen(
        ["sh", "-c", f"while :; do dd if=/dev/zero of='{target}' bs=1M count=64 "
                     f"oflag=direct 2>/dev/null; done"],
        start_new_session=True)


def main():
    args = sys.argv[1:]
    loaded = "--loaded-disk" in args
    args = [a for a in args if a != "--loaded-disk"]
    build = args[0] if args else "build"
    runs = int(args[1]) if len(args) > 1 else 10
    binary = os.path.join(build, "tavrel")
    load_folder = tempfile.mkdtemp()
    load = start_disk_load(load_folder) if loaded else None
    try:
        measure(binary, build, runs, loaded)
    finally:
        if load:
            os.killpg(load.pid, signal.SIGTERM)
            load.wait()
        subprocess.run(["rm", "-rf", load_folder])


def measure(binary, build, runs, loaded):
    note = " under a loaded disk" if loaded else ""
    floor = os.path.join(build, "bench", "barewindow", "bare_window")
    if os.path.exists(floor):
        one_run(floor)
        times = [one_run(floor)[0] for _ in range(runs)]
        print(f"floor (bare label window){note}: exec to first panel median "
              f"{statistics.median(times):.1f} ms (min {min(times):.1f}, max {max(times):.1f})")
    one_run(binary)  # warm the file cache
    with tempfile.TemporaryDirectory() as kept:
        one_run(binary, kept)  # the first start of this home writes its settings
        for label, home in (("first start", None), ("later start", kept)):
            times, rss = [], []
            for _ in range(runs):
                shown, mb = one_run(binary, home)
                times.append(shown)
                rss.append(mb)
            print(f"{label}{note}: exec to first panel median {statistics.median(times):.1f} ms "
                  f"(min {min(times):.1f}, max {max(times):.1f}) over {runs} runs; "
                  f"resident memory median {statistics.median(rss):.1f} MB")


if __name__ == "__main__":
    main()
