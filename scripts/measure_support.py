# SPDX-License-Identifier: GPL-3.0-or-later
"""What the measurement scripts that run the real program share: its environment in a folder
of the run's own (settings, runtime folder, and no wake-up timer of the machine's own), a
private session bus, and the wait until the program is on it."""
import os
import subprocess
import sys
import time


def program_env(home, platform):
    """The environment of a program whose settings and runtime folder are in home."""
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": platform,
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
    return env


def start_bus(home, env):
    """Starts a dbus-daemon of the run as env's session bus; returns its process."""
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1",
                            "--address=unix:tmpdir=" + home],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
    return bus


def wait_on_bus(binary, env, program, timeout=60):
    """Waits until the program answers --status; ends the script when it never does."""
    deadline = time.monotonic() + timeout
    while subprocess.run([binary, "--status"], env=env, capture_output=True).returncode != 0:
        if time.monotonic() > deadline or program.poll() is not None:
            sys.exit("the program did not come on the bus")
        time.sleep(0.1)


def start_xvfb(env, size="480x800"):
    """Starts a private X server on a display number it chooses and sets env's DISPLAY to it
    (none when the server did not start); returns its process."""
    env.pop("DISPLAY", None)
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                             size + "x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as display:
        number = display.readline().strip()
    if number:
        env["DISPLAY"] = ":" + number
    return xvfb
