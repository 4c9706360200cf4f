#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how long after `tavrel --start N` the end point's alert begins, for N = 1 to 10 s:
the real program (offscreen, a private bus, settings of its own, no sound server), the time
from just before the command is started to the program's "alert started" line on stderr
(TAVREL_DIAGNOSTICS), less N seconds. The command's own start (the launcher, the bus call)
is inside the figure; it is shown beside it as the time `tavrel --status` takes, the floor.

usage: scripts/measure-start-to-end.py BUILD_DIR [RUNS]
"""
import os
import selectors
import statistics
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, wait_on_bus


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "offscreen")
        env["TAVREL_DIAGNOSTICS"] = "1"
        env["PULSE_SERVER"] = "unix:/nonexistent"
        bus = start_bus(home, env)
        program = None
        pending = b""

        def launch():
            nonlocal program, pending
            program = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
            os.set_blocking(program.stderr.fileno(), False)
            pending = b""
            wait_on_bus(binary, env, program)

        def wait_for(text, timeout):
            nonlocal pending
            selector = selectors.DefaultSelector()
            selector.register(program.stderr, selectors.EVENT_READ)
            deadline = time.monotonic() + timeout
            while True:
                at = pending.find(text)
                if at >= 0:
                    pending = pending[at + len(text):]
                    return time.monotonic()
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                for _key, _ in selector.select(left):
                    pending += program.stderr.read() or b""

        try:
            launch()
            floors = []
            for _ in range(5):
                began = time.monotonic()
                subprocess.run([binary, "--status"], env=env, capture_output=True)
                floors.append((time.monotonic() - began) * 1000)
            late = {n: [] for n in range(1, 11)}
            for _ in range(runs):
                for n in range(1, 11):
                    # Each end point in a program of its own: without a sound server the
                    # alert's report may hold the next start.
                    if program is None:
                        launch()
                    time.sleep(0.5)
                    pending = b""
                    began = time.monotonic()
                    subprocess.run([binary, "--start", str(n)], env=env, capture_output=True)
                    ended = wait_for(b"alert started", n + 5)
                    if ended is None:
                        sys.exit(f"no alert for --start {n}")
                    late[n].append((ended - began) * 1000 - n * 1000)
                    program.kill()
                    program.wait(timeout=10)
                    program = None
            every = [x for values in late.values() for x in values]
            for n, values in late.items():
                print(f"--start {n:2}: median {statistics.median(values):6.1f} ms after N s, "
                      f"min {min(values):6.1f}, max {max(values):6.1f} ({len(values)} runs)")
            print(f"all: median {statistics.median(every):.1f} ms, max {max(every):.1f} ms, "
                  f"{sum(1 for x in every if abs(x) <= 20)} of {len(every)} within 20 ms; "
                  f"floor (tavrel --status) median {statistics.median(floors):.1f} ms")
        finally:
            if program is not None:
                program.kill()
                program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)


if __name__ == "__main__":
    main()
