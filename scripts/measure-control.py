#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures the round trip of `tavrel --status` (exec of the command to its exit, with the
display text read from the running program over the session bus), and of `tavrel --start`
and `--stop`, against the real program on a private bus daemon with settings of its own;
and `--status --json`, and the time from the exec of `--status --follow --json` to its first
line on the standard output.

usage: scripts/measure-control.py BUILD_DIR [RUNS]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, wait_on_bus


def timed(binary, args, env, prefix=True):
    start = time.monotonic()
    done = subprocess.run([binary] + args, env=env, capture_output=True, text=True)
    elapsed = (time.monotonic() - start) * 1000.0
    if done.returncode != 0:
        sys.exit(f"{'tavrel ' if prefix else binary + ' '}{' '.join(args)} failed "
                 f"({done.returncode}): {done.stderr}")
    return elapsed


def first_line_ms(binary, args, env):
    """From the exec of a follower to its first line on the standard output, in ms."""
    start = time.monotonic()
    follower = subprocess.Popen([binary] + args, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
    line = follower.stdout.readline()
    elapsed = (time.monotonic() - start) * 1000.0
    follower.terminate()
    follower.wait(timeout=10)
    if not line:
        sys.exit(f"tavrel {' '.join(args)} printed nothing")
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    binary = os.path.join(build, "tavrel")
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "offscreen")
        bus = start_bus(home, env)
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            wait_on_bus(binary, env, program)
            # The floors: the launcher with the windowless module answering at once, and the bus
            # daemon's own client asking for the same property.
            floor = [timed(binary, ["--version"], env) for _ in range(runs)]
            sender = ["dbus-send", "--session", "--print-reply", "--dest=org.tavrel.Tavrel",
                      "/org/tavrel/Tavrel", "org.freedesktop.DBus.Properties.Get",
                      "string:org.tavrel.Tavrel", "string:DisplayText"]
            bus_floor = [timed(sender[0], sender[1:], env, prefix=False) for _ in range(runs)]
            status = [timed(binary, ["--status"], env) for _ in range(runs)]
            json_status = [timed(binary, ["--status", "--json"], env) for _ in range(runs)]
            follow = [first_line_ms(binary, ["--status", "--follow", "--json"], env)
                      for _ in range(min(runs, 8))]  # Follow counts against the budget
            start_stop = []
            for _ in range(min(runs, 8)):  # within the budget of requests a caller has
                start_stop.append(timed(binary, ["--start", "5:00"], env))
                start_stop.append(timed(binary, ["--stop"], env))
                time.sleep(0.5)
            for label, times in (("--version (floor: the launcher and the core)", floor),
                                 ("dbus-send of the display text (floor: the bus)", bus_floor),
                                 ("--status", status), ("--status --json", json_status),
                                 ("--status --follow --json, to its first line", follow),
                                 ("--start and --stop", start_stop)):
                print(f"{label}: round trip median {statistics.median(times):.1f} ms "
                      f"(min {min(times):.1f}, max {max(times):.1f}) over {len(times)} runs")
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)


if __name__ == "__main__":
    main()
