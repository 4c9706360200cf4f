#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how often the whole program wakes while a count runs, with its window seen, then
unmapped (as on another workspace or a screen that is off), then unmapped with a follower on
the bus (`tavrel --status --follow`, as a status bar): the real program on a
private X server (Xvfb) and bus daemon with settings of its own, a 30 min count started with
`tavrel --start`, the window unmapped with xdotool. The wakeups are the voluntary context
switches of all the program's threads (/proc/PID/task/*/status: a thread that slept and was
woken) over the measured time; the involuntary ones (a thread preempted by another process,
which grow with the machine's load and cost no wakeup) are shown beside them.

usage: scripts/measure-unseen-wakeups.py BUILD_DIR [SECONDS]
"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, start_xvfb, wait_on_bus


def context_switches(pid):
    """The voluntary and the involuntary context switches of all the process's threads."""
    voluntary = involuntary = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        voluntary += int(line.split()[1])
                    elif line.startswith("nonvoluntary_ctxt_switches"):
                        involuntary += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended while the folder was read
    return voluntary, involuntary


def wakeups_per_second(pid, seconds):
    """Voluntary and involuntary switches per second over the time given."""
    before = context_switches(pid)
    time.sleep(seconds)
    after = context_switches(pid)
    return tuple((a - b) / seconds for a, b in zip(after, before))


def run(args, env, check=True):
    done = subprocess.run(args, env=env, capture_output=True, text=True)
    if check and done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return done.stdout


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "xcb")
        xvfb = start_xvfb(env)
        bus = start_bus(home, env)
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            wait_on_bus(binary, env, program)
            run([binary, "--start", "30:00"], env)
            windows = run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                           str(program.pid)], env).split()
            time.sleep(2)
            seen = wakeups_per_second(program.pid, seconds)
            for window in windows:
                run(["xdotool", "windowunmap", window], env)
            time.sleep(2)
            unseen = wakeups_per_second(program.pid, seconds)
            follower = subprocess.Popen([binary, "--status", "--follow"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(2)
            followed = wakeups_per_second(program.pid, seconds)
            follower.terminate()
            follower.wait(timeout=10)
            status = run([binary, "--status"], env).strip()
            with open("/proc/loadavg") as f:
                load = f.read().split()[0]
            print(f"seen: {seen[0]:.2f} wakeups/s (+{seen[1]:.2f} preempted), "
                  f"unseen: {unseen[0]:.2f} wakeups/s (+{unseen[1]:.2f} preempted), "
                  f"unseen and followed: {followed[0]:.2f} wakeups/s "
                  f"(+{followed[1]:.2f} preempted) over {seconds:g} s each, load average {load} (count shows {status})")
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)
            xvfb.terminate()
            xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
