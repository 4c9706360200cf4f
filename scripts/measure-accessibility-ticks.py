#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures what Qt's accessibility bridge costs a running count: the real program on a
private X server (Xvfb) and bus, a 30 min count started with `tavrel --start`, first without
the bridge, then with it on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, at-spi2-core's bus launcher
on the private bus) and a listener attached that takes every text, name and description
change of the program. For each run it gives the CPU time and the wakeups (voluntary context
switches of all the program's threads) per second with the window seen, the wakeups with the
window unmapped, and the events the listener received, beside the ticks of the same time.

usage: scripts/measure-accessibility-ticks.py BUILD_DIR [SECONDS]
"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, start_xvfb, wait_on_bus

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

# The listener: counts the events of the program's objects until SIGTERM, then prints them.
LISTENER = r"""
import signal, sys
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib
counts = {}
def seen(event):
    counts[event.type] = counts.get(event.type, 0) + 1
listener = Atspi.EventListener.new(seen)
for kind in ("object:text-changed", "object:property-change:accessible-name",
             "object:property-change:accessible-description", "object:state-changed"):
    listener.register(kind)
loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
print("ready", flush=True)
loop.run()
print(sum(counts.values()), dict(sorted(counts.items())), flush=True)
"""


def counters(pid):
    """CPU seconds (user + system) and voluntary context switches of the whole process."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    voluntary = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches"):
                        voluntary += int(line.split()[1])
        except FileNotFoundError:
            pass
    return cpu, voluntary


def over(pid, seconds):
    before = counters(pid)
    time.sleep(seconds)
    after = counters(pid)
    return (after[0] - before[0]) / seconds * 100, (after[1] - before[1]) / seconds


def run(args, env):
    done = subprocess.run(args, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return done.stdout


def measure(binary, seconds, bridge):
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "xcb")
        xvfb = start_xvfb(env)
        bus = start_bus(home, env)
        helpers = [xvfb, bus]
        listener = None
        if bridge:
            env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            helpers.append(subprocess.Popen([LAUNCHER, "--launch-immediately"], env=env,
                                            stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL))
            time.sleep(0.5)
            listener = subprocess.Popen(["/usr/bin/python3", "-c", LISTENER], env=env,
                                        stdout=subprocess.PIPE, text=True)
            listener.stdout.readline()
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            wait_on_bus(binary, env, program)
            run([binary, "--start", "30:00"], env)
            windows = run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                           str(program.pid)], env).split()
            time.sleep(2)
            cpu, seen = over(program.pid, seconds)
            for window in windows:
                run(["xdotool", "windowunmap", window], env)
            time.sleep(2)
            _, unseen = over(program.pid, seconds)
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            events = ""
            if listener:
                listener.send_signal(signal.SIGTERM)
                events = listener.communicate(timeout=10)[0].strip()
            for helper in reversed(helpers):
                helper.terminate()
                helper.wait(timeout=10)
        label = "bridge on, listener" if bridge else "bridge off"
        print(f"{label}: CPU {cpu:.3f} % of a core, {seen:.2f} wakeups/s seen, "
              f"{unseen:.2f} wakeups/s unseen over {seconds:g} s each"
              + (f"; events received over both: {events} (ticks: {int(2 * seconds * 5)})"
                 if bridge else ""))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    measure(binary, seconds, bridge=False)
    measure(binary, seconds, bridge=True)


if __name__ == "__main__":
    main()
