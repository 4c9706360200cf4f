#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how often the whole program wakes while a count runs, with its window seen, then
unmapped (as on another workspace or a screen that is off), then unmapped with a follower on
the bus (`tavrel --status --follow`, as a status bar): the real program on a
private X server (Xvfb) and bus daemon with settings of its own, a 30 min count started with
`tavrel --start`, the window unmapped with xdotool. A notification server (dunst, on the
same X server and bus) shows the counting notification, as a desktop does; the floor is a
bare Qt label that changes its text once a second (bench/barewindow with --tick, in a
build configured with -DTAVREL_BENCH=ON), measured the same way. The wakeups are the voluntary context
switches of all the program's threads (/proc/PID/task/*/status: a thread that slept and was
woken) over the measured time; the involuntary ones (a thread preempted by another process,
which grow with the machine's load and cost no wakeup) are shown beside them.

usage: scripts/measure-unseen-wakeups.py BUILD_DIR [SECONDS]
"""
import glob
import os
import shutil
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


def start_dunst(home, env):
    """dunst with its built-in settings on the run's display and bus, or None without it."""
    if not shutil.which("dunst"):
        return None
    config = os.path.join(home, "dunstrc")
    open(config, "w").close()
    dunst = subprocess.Popen(["dunst", "-config", config], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        if subprocess.run(["dunstctl", "is-paused"], env=env,
                          capture_output=True).returncode == 0:
            return dunst
        time.sleep(0.1)
    sys.exit("dunst did not come on the bus")


def notices_displayed(env):
    done = subprocess.run(["dunstctl", "count", "displayed"], env=env, capture_output=True,
                          text=True)
    return done.stdout.strip() if done.returncode == 0 else "?"


def floor_wakeups(build, seconds, env):
    """The 1 Hz label's wake-ups per second, or None when the floor was not built."""
    floor = os.path.join(build, "bench", "barewindow", "bare_window")
    if not os.path.exists(floor):
        return None
    label = subprocess.Popen([floor, "--tick"], env=env, stderr=subprocess.DEVNULL)
    try:
        time.sleep(2)
        return wakeups_per_second(label.pid, seconds)
    finally:
        label.terminate()
        label.wait(timeout=10)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "xcb")
        xvfb = start_xvfb(env)
        bus = start_bus(home, env)
        dunst = start_dunst(home, env)
        floor = floor_wakeups(build, seconds, env)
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
            shown = notices_displayed(env) if dunst else "no server"
            follower = subprocess.Popen([binary, "--status", "--follow"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(2)
            followed = wakeups_per_second(program.pid, seconds)
            follower.terminate()
            follower.wait(timeout=10)
            status = run([binary, "--status"], env).strip()
            with open("/proc/loadavg") as f:
                load = f.read().split()[0]
            if floor:
                print(f"floor, a Qt label changed once a second: {floor[0]:.2f} wakeups/s "
                      f"(+{floor[1]:.2f} preempted)")
            print(f"notifications displayed while unseen: {shown}")
            print(f"seen: {seen[0]:.2f} wakeups/s (+{seen[1]:.2f} preempted), "
                  f"unseen: {unseen[0]:.2f} wakeups/s (+{unseen[1]:.2f} preempted), "
                  f"unseen and followed: {followed[0]:.2f} wakeups/s "
                  f"(+{followed[1]:.2f} preempted) over {seconds:g} s each, load average {load} (count shows {status})")
        finally:
            # A count left running keeps its wake-up helper until the count's end.
            subprocess.run([binary, "--stop"], env=env, capture_output=True)
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)
            if dunst:
                dunst.terminate()
                dunst.wait(timeout=10)
            xvfb.terminate()
            xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
