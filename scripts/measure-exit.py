#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how the program ends and what it weighs, side by side with a bare Qt 6 window
(one label, bench/barewindow/BareWindow.cpp) built and run in the same run:

  - idle SIGTERM to exit, in ms
  - window close (WM_DELETE_WINDOW, as a window manager's close button) to exit, in ms (X11)
  - the loser of two simultaneous starts: launch to exit, in ms (the program only)
  - threads and resident memory 2 s after start
  - dbus-launch / dbus-daemon processes left behind when started without a session bus

Each run has folders of its own. Under X11 (the default when Xvfb is installed) a private
Xvfb serves both programs; a private PulseAudio daemon with a null sink and a private
session bus are started when the tools are there, so the program meets what a desktop has.

usage: scripts/measure-exit.py [BUILD_DIR] [RUNS] [--platform xcb|offscreen] [--tavrel PATH]
  BUILD_DIR  the program's build (default build); the bare window is built into it
  --tavrel   another build of the program to measure in its place (a before/after pair is
             two runs of this script)
"""
import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIRST_PANEL = "first panel shown"


def build_helpers(build):
    """Compiles the bare window and the close helper into BUILD_DIR/bench-exit."""
    out = os.path.join(build, "bench-exit")
    os.makedirs(out, exist_ok=True)
    bare = os.path.join(out, "bare_window")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "Qt6Widgets"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["c++", "-O2", "-std=c++20", "-fPIC", "-o", bare,
                    os.path.join(SOURCE, "bench/barewindow/BareWindow.cpp")] + flags, check=True)
    close = os.path.join(out, "close-window")
    xcb = subprocess.run(["pkg-config", "--cflags", "--libs", "xcb"], capture_output=True,
                         text=True)
    if xcb.returncode != 0 or subprocess.run(
            ["cc", "-O2", "-o", close, os.path.join(SOURCE, "bench/barewindow/CloseWindow.c")]
            + xcb.stdout.split()).returncode != 0:
        close = None
    return bare, close


class Services:
    """Xvfb, a session bus and a PulseAudio daemon of this run, where the tools exist."""

    def __init__(self, platform, scratch):
        self.env = {"QT_QPA_PLATFORM": platform}
        self.procs = []
        self.scratch = scratch
        if platform == "xcb":
            display = self._free_display()
            self.procs.append(subprocess.Popen(
                ["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            self.env["DISPLAY"] = display
            for _ in range(200):
                if os.path.exists("/tmp/.X11-unix/X" + display[1:]):
                    break
                time.sleep(0.02)
        if shutil.which("dbus-daemon"):
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                   stdout=subprocess.PIPE, text=True)
            self.procs.append(bus)
            self.bus_address = bus.stdout.readline().strip()
        else:
            self.bus_address = None
        if shutil.which("pulseaudio"):
            home = os.path.join(scratch, "pulse")
            run = os.path.join(home, "run")
            os.makedirs(run, mode=0o700)
            socket = os.path.join(home, "native")
            env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=run,
                       XDG_CONFIG_HOME=os.path.join(home, "config"))
            env.pop("DBUS_SESSION_BUS_ADDRESS", None)
            self.procs.append(subprocess.Popen(
                ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                 "--use-pid-file=no", "--disable-shm=yes", "--system=no",
                 "-L", "module-null-sink sink_name=null",
                 "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket],
                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
            for _ in range(250):
                if os.path.exists(socket):
                    break
                time.sleep(0.02)
            self.env["PULSE_SERVER"] = "unix:" + socket

    @staticmethod
    def _free_display():
        for n in range(90, 200):
            if not os.path.exists(f"/tmp/.X{n}-lock"):
                return f":{n}"
        raise RuntimeError("no free X display")

    def stop(self):
        for proc in reversed(self.procs):
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()


def program_env(services, home, with_bus=True):
    env = dict(os.environ)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.update(services.env)
    env.update({
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "HOME": home,
        "TAVREL_DIAGNOSTICS": "1",
    })
    if with_bus and services.bus_address:
        env["DBUS_SESSION_BUS_ADDRESS"] = services.bus_address
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def wait_first_panel(proc, timeout=20.0):
    os.set_blocking(proc.stderr.fileno(), False)
    text = ""
    deadline = time.monotonic() + timeout
    while FIRST_PANEL not in text and time.monotonic() < deadline:
        chunk = proc.stderr.read()
        if chunk:
            text += chunk.decode(errors="replace")
        else:
            time.sleep(0.005)
    return FIRST_PANEL in text


def wait_exit(proc, timeout=10.0):
    """Milliseconds until the process has ended, polled every millisecond; None on time-out."""
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        if proc.poll() is not None:
            return (time.monotonic() - start) * 1000.0
        time.sleep(0.001)
    proc.kill()
    proc.wait()
    return None


def threads_and_rss(pid):
    names = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")):
        with open(f"/proc/{pid}/task/{task}/comm") as comm:
            names.append(comm.read().strip())
    rss_kb = 0
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                rss_kb = int(line.split()[1])
    return names, rss_kb / 1024.0


def dbus_pids():
    pids = set()
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/comm") as comm:
                    if comm.read().strip() in ("dbus-launch", "dbus-daemon"):
                        pids.add(int(entry))
            except OSError:
                pass
    return pids


def one_start(binary, services, close_helper=None, with_bus=True):
    """Start, settle 2 s, look, then end by SIGTERM (or by a close); returns the figures."""
    with tempfile.TemporaryDirectory() as home:
        env = program_env(services, home, with_bus)
        start = time.monotonic()
        proc = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
        if not wait_first_panel(proc):
            proc.kill()
            proc.wait()
            raise RuntimeError(f"{binary} did not show its first panel")
        time.sleep(max(0.0, 2.0 - (time.monotonic() - start)))
        names, rss = threads_and_rss(proc.pid)
        if close_helper:
            subprocess.run([close_helper, str(proc.pid)], env=env, check=False)
        else:
            proc.send_signal(signal.SIGTERM)
        ended = wait_exit(proc)
        return ended, names, rss


def loser_of_two(binary, services):
    """Two starts at the same moment; ms from launch to the exit of the one that ends first."""
    with tempfile.TemporaryDirectory() as home:
        env = program_env(services, home)
        start = time.monotonic()
        procs = [subprocess.Popen([binary], env=env, stderr=subprocess.DEVNULL)
                 for _ in range(2)]
        loser = None
        while loser is None and time.monotonic() - start < 20:
            for proc in procs:
                if proc.poll() is not None:
                    loser = (time.monotonic() - start) * 1000.0
                    break
            time.sleep(0.001)
        for proc in procs:
            if proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                wait_exit(proc)
        return loser


def stray_bus_processes(binary, services):
    """dbus-launch and dbus-daemon processes that appeared with a start without a bus and
    are still there after it ended."""
    before = dbus_pids()
    one_start(binary, services, with_bus=False)
    time.sleep(0.3)
    stray = dbus_pids() - before
    for pid in stray:
        try:
            os.kill(pid, signal.SIGTERM)
        except OSError:
            pass
    return len(stray)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def fmt(value, unit=""):
    return "n/a" if value is None else f"{value:.1f}{unit}"


def ratio(a, b):
    return "n/a" if a is None or b is None or b == 0 else f"{a / b:.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("runs", nargs="?", type=int, default=5)
    parser.add_argument("--platform", choices=["xcb", "offscreen"],
                        default="xcb" if shutil.which("Xvfb") else "offscreen")
    parser.add_argument("--tavrel", help="the program to measure (default BUILD_DIR/tavrel)")
    args = parser.parse_args()
    tavrel = args.tavrel or os.path.join(args.build, "tavrel")
    bare, close = build_helpers(args.build)
    if args.platform != "xcb":
        close = None

    with tempfile.TemporaryDirectory() as scratch:
        services = Services(args.platform, scratch)
        try:
            programs = {"tavrel": tavrel, "bare Qt window": bare}
            one_start(tavrel, services)  # warm the file cache
            one_start(bare, services)
            results = {}
            for label, binary in programs.items():
                term, rss, threads, names, closed = [], [], [], None, []
                for _ in range(args.runs):
                    ended, names, mb = one_start(binary, services)
                    term.append(ended)
                    rss.append(mb)
                    threads.append(len(names))
                    if close:
                        closed.append(one_start(binary, services, close_helper=close)[0])
                results[label] = {
                    "term": median(term), "close": median(closed) if close else None,
                    "rss": median(rss), "threads": median(threads), "names": names,
                    "stray": stray_bus_processes(binary, services),
                }
            results["tavrel"]["loser"] = median([loser_of_two(tavrel, services)
                                                 for _ in range(args.runs)])
        finally:
            services.stop()

    t, b = results["tavrel"], results["bare Qt window"]
    print(f"platform {args.platform}, {args.runs} runs each, medians; program {tavrel}")
    print(f"{'':28}{'tavrel':>12}{'bare window':>14}{'ratio':>8}")
    rows = [
        ("idle SIGTERM to exit (ms)", t["term"], b["term"]),
        ("close to exit (ms)", t["close"], b["close"]),
        ("loser of two starts (ms)", t["loser"], None),
        ("threads after 2 s", t["threads"], b["threads"]),
        ("resident after 2 s (MB)", t["rss"], b["rss"]),
        ("stray D-Bus processes", t["stray"], b["stray"]),
    ]
    for name, a, c in rows:
        print(f"{name:28}{fmt(a):>12}{fmt(c):>14}{ratio(a, c):>8}")
    print("threads of tavrel:", ", ".join(t["names"]))
    print("threads of the bare window:", ", ".join(b["names"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
