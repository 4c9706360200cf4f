#!/usr/bin/env python3
"""Measures the round trip of `tavrel --status` (exec of the command to its exit, with the
display text read from the running program over the session bus), and of `tavrel --start`
and `--stop`, against the real program on a private bus daemon with settings of its own.

usage: scripts/measure-control.py BUILD_DIR [RUNS]
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def timed(binary, args, env):
    start = time.monotonic()
    done = subprocess.run([binary] + args, env=env, capture_output=True, text=True)
    elapsed = (time.monotonic() - start) * 1000.0
    if done.returncode != 0:
        sys.exit(f"tavrel {' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return elapsed


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    binary = os.path.join(build, "tavrel")
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ)
        env.update({
            "QT_QPA_PLATFORM": "offscreen",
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
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                "--address=unix:tmpdir=" + home],
                               stdout=subprocess.PIPE, text=True)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        program = subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
        try:
            timed(binary, ["--status"], env)  # waits until the program is on the bus
            status = [timed(binary, ["--status"], env) for _ in range(runs)]
            start_stop = []
            for _ in range(min(runs, 8)):  # within the budget of requests a caller has
                start_stop.append(timed(binary, ["--start", "5:00"], env))
                start_stop.append(timed(binary, ["--stop"], env))
                time.sleep(0.5)
            for label, times in (("--status", status), ("--start and --stop", start_stop)):
                print(f"{label}: round trip median {statistics.median(times):.1f} ms "
                      f"(min {min(times):.1f}, max {max(times):.1f}) over {len(times)} runs")
        finally:
            program.send_signal(signal.SIGTERM)
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)


if __name__ == "__main__":
    main()
