#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures whether the bus properties of the real program are those of the moment they are
read while its window is out of sight: the program on a private X server (Xvfb) and bus
daemon with settings of its own, a 30 min count started with `tavrel --start 30:00`, the
window unmapped with xdotool (as on another workspace, where the panel is not painted and
the count ticks only for its next due moment). READS times, at random moments, `Value` and
`DisplayText` are read in one `Properties.GetAll` call and compared with the count's value at
that moment, taken from the time the start command ran: the count started within the
command's run, and the read came within the call's run, so the value is one of the whole
seconds that span allows (usually one; the reads where it allows two are counted apart).
`DisplayText` must show the same minutes and seconds. The time of a read is shown beside the
floor of a bus round trip to the program (`Peer.Ping`), measured the same way.

usage: scripts/measure-live-value.py BUILD_DIR [READS]
"""
import math
import os
import random
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, start_xvfb, wait_on_bus

SECONDS = 30 * 60


def run(args, env):
    done = subprocess.run(args, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return done.stdout


def gdbus(env, method, *arguments):
    return run(["gdbus", "call", "--session", "--dest", "org.tavrel.Tavrel", "--object-path",
                "/org/tavrel/Tavrel", "--method", method, *arguments], env)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    reads = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "xcb")
        xvfb = start_xvfb(env)
        bus = start_bus(home, env)
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            wait_on_bus(binary, env, program)
            windows = run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                           str(program.pid)], env).split()
            began = time.monotonic()
            run([binary, "--start", "30:00"], env)
            returned = time.monotonic()
            for window in windows:
                run(["xdotool", "windowunmap", window], env)
            time.sleep(2)
            equal = ambiguous = 0
            wrong = []
            read_ms, ping_ms = [], []
            for _ in range(reads):
                time.sleep(random.uniform(0.05, 1.5))
                before = time.monotonic()
                answer = gdbus(env, "org.freedesktop.DBus.Properties.GetAll", "org.tavrel.Tavrel")
                after = time.monotonic()
                read_ms.append((after - before) * 1000)
                value = int(re.search(r"'Value': <uint32 (\d+)>", answer).group(1))
                text = re.search(r"'DisplayText': <'([^']*)'>", answer).group(1)
                # The seconds run since the start, over every start and read moment possible.
                allowed = {SECONDS - x for x in range(math.floor(before - returned),
                                                      math.floor(after - began) + 1)}
                shown = f"{value // 60 % 60:02}:{value % 60:02}"
                if value in allowed and shown in text:
                    equal += 1
                    ambiguous += len(allowed) > 1
                else:
                    wrong.append((value, sorted(allowed), text))
                before = time.monotonic()
                gdbus(env, "org.freedesktop.DBus.Peer.Ping")
                ping_ms.append((time.monotonic() - before) * 1000)
            with open("/proc/loadavg") as f:
                load = f.read().split()[0]
            print(f"unseen: {equal} of {reads} reads of Value and DisplayText were the count's "
                  f"value of that moment ({ambiguous} of them where the timing allowed two "
                  f"whole seconds); start command {1000 * (returned - began):.1f} ms")
            for value, allowed, text in wrong[:10]:
                print(f"  read {value} ({text}), the moment allowed {allowed}")
            print(f"a read (gdbus GetAll): median {statistics.median(read_ms):.1f} ms; floor "
                  f"(gdbus Peer.Ping to the program): median {statistics.median(ping_ms):.1f} ms; "
                  f"ratio {statistics.median(read_ms) / statistics.median(ping_ms):.2f} x "
                  f"(load average {load})")
        finally:
            # A count that SIGTERM ends keeps its wake-up; Stop withdraws it.
            subprocess.run([binary, "--stop"], env=env, capture_output=True)
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)
            xvfb.terminate()
            xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
