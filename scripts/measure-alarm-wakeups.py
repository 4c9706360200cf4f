#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how often the idle program wakes with no alarm and with 20 alarms on: the real
program on a private X server (Xvfb) and bus daemon with settings of its own, started on
the Alarm Clock panel (PANEL_STYLE 3) and minimised, the alarms imported with
--import-settings before the start, all of them later than the measurement. The floor is
the same program with no alarm, measured the same way in the same run. The wakeups are the
voluntary context switches of all the program's threads over the measured time (see
measure-unseen-wakeups.py); the involuntary ones are shown beside them.

usage: scripts/measure-alarm-wakeups.py BUILD_DIR [SECONDS]
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

from measure_support import program_env, start_bus, start_xvfb, wait_on_bus
from importlib import import_module

wakeups = import_module("measure-unseen-wakeups")


def settings_text(alarms):
    """A .reg text with the Alarm Clock panel shown and the alarms given (hour, minute)."""
    root = "HKEY_CURRENT_USER\\Software\\OLVAN APP\\Tavrel"
    lines = ["Windows Registry Editor Version 5.00", "",
             f"[{root}\\SETTINGS]", '"PANEL_STYLE"=dword:00000003',
             '"LED_DEVICE_REGISTED"=dword:00000001', ""]
    for n, (hour, minute) in enumerate(alarms, start=1):
        lines += [f"[{root}\\Alarms\\{n}]", f'"TIME"="{hour:02d}:{minute:02d}"',
                  '"DAYS"=dword:0000007f', '"ENABLED"=dword:00000001', ""]
    return "\r\n".join(lines) + "\r\n"


def measure(binary, alarms, seconds):
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "xcb")
        xvfb = start_xvfb(env)
        bus = start_bus(home, env)
        reg = os.path.join(home, "alarms.reg")
        with open(reg, "w") as f:
            f.write(settings_text(alarms))
        wakeups.run([binary, "--import-settings", reg], env)
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            wait_on_bus(binary, env, program)
            for window in wakeups.run(["xdotool", "search", "--sync", "--onlyvisible",
                                       "--pid", str(program.pid)], env).split():
                wakeups.run(["xdotool", "windowminimize", window], env, check=False)
            time.sleep(3)
            return wakeups.wakeups_per_second(program.pid, seconds)
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)
            xvfb.terminate()
            xvfb.wait(timeout=10)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    # Twenty alarms spread over the day, none of them within the next few hours.
    now = time.localtime()
    alarms = [((now.tm_hour + 4 + n) % 24, (7 * n) % 60) for n in range(20)]
    floor = measure(binary, [], seconds)
    twenty = measure(binary, alarms, seconds)
    with open("/proc/loadavg") as f:
        load = f.read().split()[0]
    print(f"no alarm (floor): {floor[0]:.2f} wakeups/s (+{floor[1]:.2f} preempted)")
    print(f"20 alarms on: {twenty[0]:.2f} wakeups/s (+{twenty[1]:.2f} preempted), "
          f"ratio {twenty[0] / floor[0] if floor[0] else float('nan'):.2f}, over {seconds:g} s "
          f"each, load average {load}")


if __name__ == "__main__":
    main()
