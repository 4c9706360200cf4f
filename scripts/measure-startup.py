#!/usr/bin/env python3
"""Measures the time from exec to the first panel shown and the resident memory after
start-up of the real program, on the offscreen platform with settings of its own.

usage: scripts/measure-startup.py BUILD_DIR [RUNS]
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


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
    binary = os.path.join(build, "tavrel")
    one_run(binary)  # warm the file cache
    with tempfile.TemporaryDirectory() as kept:
        one_run(binary, kept)  # the first start of this home writes its settings
        for label, home in (("first start", None), ("later start", kept)):
            times, rss = [], []
            for _ in range(runs):
                shown, mb = one_run(binary, home)
                times.append(shown)
                rss.append(mb)
            print(f"{label}: exec to first panel median {statistics.median(times):.1f} ms "
                  f"(min {min(times):.1f}, max {max(times):.1f}) over {runs} runs; "
                  f"resident memory median {statistics.median(rss):.1f} MB")


if __name__ == "__main__":
    main()
