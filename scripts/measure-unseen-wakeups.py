#!/usr/bin/env python3
"""Measures how often the whole program wakes while a count runs, with its window seen and
then unmapped (as on another workspace or a screen that is off): the real program on a
private X server (Xvfb) and bus daemon with settings of its own, a 30 min count started with
`tavrel --start`, the window unmapped with xdotool. The wakeups are the context switches of
all the program's threads (/proc/PID/task/*/status) over the measured time.

usage: scripts/measure-unseen-wakeups.py BUILD_DIR [SECONDS]
"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time


def context_switches(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended while the folder was read
    return total


def wakeups_per_second(pid, seconds):
    before = context_switches(pid)
    time.sleep(seconds)
    return (context_switches(pid) - before) / seconds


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
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "xcb",
            "XDG_CONFIG_HOME": os.path.join(home, "config"),
            "XDG_RUNTIME_DIR": os.path.join(home, "run"),
            # No wake-up timer of the machine's own is made by a measurement.
            "PATH": os.path.join(home, "bin") + ":" + env.get("PATH", ""),
        })
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        os.makedirs(os.path.join(home, "bin"))
        for name in ("systemd-run", "systemctl"):
            path = os.path.join(home, "bin", name)
            with open(path, "w") as script:
                script.write("#!/bin/sh\nexit 1\n")
            os.chmod(path, 0o700)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                 "480x800x24", "-nolisten", "tcp"],
                                pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            env["DISPLAY"] = ":" + display.readline().strip()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                "--address=unix:tmpdir=" + home],
                               stdout=subprocess.PIPE, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            # The program is on the bus once --status answers.
            deadline = time.monotonic() + 60
            while run([binary, "--status"], env, check=False) == "":
                if time.monotonic() > deadline or program.poll() is not None:
                    sys.exit("the program did not come on the bus")
                time.sleep(0.2)
            run([binary, "--start", "30:00"], env)
            windows = run(["xdotool", "search", "--sync", "--onlyvisible", "--pid",
                           str(program.pid)], env).split()
            time.sleep(2)
            seen = wakeups_per_second(program.pid, seconds)
            for window in windows:
                run(["xdotool", "windowunmap", window], env)
            time.sleep(2)
            unseen = wakeups_per_second(program.pid, seconds)
            status = run([binary, "--status"], env).strip()
            print(f"seen: {seen:.2f} wakeups/s, unseen: {unseen:.2f} wakeups/s over {seconds:g} s "
                  f"each (count shows {status})")
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)
            xvfb.terminate()
            xvfb.wait(timeout=10)


if __name__ == "__main__":
    main()
