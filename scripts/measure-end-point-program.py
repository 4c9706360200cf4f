#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures, through the real program on a display, how long after the end point the alarm's
first sample above -40 dBFS reaches the null sink of a private PulseAudio daemon: the program
with settings of its own (so the default sound at the default volume), its window on a private
X server (Xvfb) or a headless Wayland compositor (weston), a private bus, and counts of 2 s
started with `tavrel --start 2` at a random moment within a second. The end point is the one
the program gives when the count starts (TAVREL_DIAGNOSTICS: "count started, end point at N
ms", on the wall clock). The sink's monitor is recorded with `parec --latency-msec=10`; a
sample's wall time is the arrival of its read less the samples after it in that read. One
alert before the measured runs warms the daemon (a fresh null sink waits out its first
period once). Prints the median, the best and the worst for each display.

usage: scripts/measure-end-point-program.py BUILD_DIR [RUNS] [x11|wayland|both] [SECONDS]
SECONDS sets the counts' length (2 by default): a count longer than half a minute readies the
sound device only then, which a few runs of 35 s show.
"""
import array
import os
import random
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from measure_support import program_env, start_bus, start_xvfb, wait_on_bus

RATE = 16000
AUDIBLE = 328  # -40 dBFS on the 16-bit scale


def start_pulse(folder):
    """A PulseAudio daemon of its own with one null sink in the built-in sounds' format;
    returns its process and its server address."""
    for name in ("home", "run"):
        os.makedirs(os.path.join(folder, name), mode=0o700)
    socket = os.path.join(folder, "run", "native")
    env = dict(os.environ)
    env.update({"HOME": os.path.join(folder, "home"), "XDG_RUNTIME_DIR": os.path.join(folder, "run"),
                "XDG_CONFIG_HOME": os.path.join(folder, "home", ".config")})
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("PULSE_SERVER", None)
    daemon = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
         "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", "--system=no",
         "-L", f"module-null-sink sink_name=null rate={RATE} channels=1 format=s16le",
         "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = "unix:" + socket
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        if os.path.exists(socket) and subprocess.run(
                ["pactl", "--server=" + server, "info"], capture_output=True).returncode == 0:
            return daemon, server
        time.sleep(0.02)
    daemon.kill()
    sys.exit("pulseaudio did not start")


class Recorder:
    """parec on the null sink's monitor, each read's arrival taken on the wall clock."""

    def __init__(self, server):
        self.process = subprocess.Popen(
            ["parec", "--server=" + server, "--device=null.monitor", "--raw", "--format=s16le",
             "--channels=1", f"--rate={RATE}", "--latency-msec=10"], stdout=subprocess.PIPE)
        self.samples = array.array("h")
        self.reads = []  # (samples after the read, arrival in ms since 1970)
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        carry = b""
        fd = self.process.stdout.fileno()
        while True:
            data = os.read(fd, 65536)
            arrival = time.time() * 1000.0
            if not data:
                return
            carry += data
            whole = len(carry) // 2 * 2
            with self.lock:
                self.samples.frombytes(carry[:whole])
                self.reads.append((len(self.samples), arrival))
            carry = carry[whole:]

    def count(self):
        with self.lock:
            return len(self.samples)

    def first_audible_ms(self, start):
        """The wall time of the first sample above -40 dBFS at or after start, or None."""
        with self.lock:
            for i in range(start, len(self.samples)):
                if abs(self.samples[i]) > AUDIBLE:
                    for end, arrival in self.reads:
                        if end > i:
                            return arrival - (end - 1 - i) * 1000.0 / RATE
        return None

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def start_weston(env):
    """A headless weston of the run as env's Wayland display; returns its process, or None
    when it did not come up."""
    socket = "tavrel-measure"
    weston = subprocess.Popen(
        ["weston", "--backend=headless-backend.so", f"--socket={socket}", "--width=480",
         "--height=800", "--idle-time=0", "--no-config"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    path = os.path.join(env["XDG_RUNTIME_DIR"], socket)
    deadline = time.monotonic() + 10
    while not os.path.exists(path):
        if time.monotonic() > deadline or weston.poll() is not None:
            weston.kill()
            return None
        time.sleep(0.02)
    env["WAYLAND_DISPLAY"] = socket
    return weston


class Program:
    """The program with its stderr read as it comes."""

    def __init__(self, binary, env):
        self.process = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
        os.set_blocking(self.process.stderr.fileno(), False)
        self.pending = b""
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stderr, selectors.EVENT_READ)

    def wait_for(self, text, timeout):
        """The rest of the line that holds text, once it comes; None after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            at = self.pending.find(text)
            end = self.pending.find(b"\n", at) if at >= 0 else -1
            if end >= 0:
                line = self.pending[at + len(text):end]
                self.pending = self.pending[end + 1:]
                return line.decode()
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                return None
            for _key, _ in self.selector.select(left):
                self.pending += self.process.stderr.read() or b""

    def end(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def one_end_point(binary, env, program, recorder, seconds):
    """Ms from the end point to the first audible sample of one count."""
    program.pending = b""
    start = recorder.count()
    subprocess.run([binary, "--start", str(seconds)], env=env, capture_output=True, check=True)
    due = program.wait_for(b"count started, end point at ", 5)
    if due is None:
        sys.exit("the program did not say when the count ends (TAVREL_DIAGNOSTICS)")
    if program.wait_for(b"alert started", seconds + 5) is None:
        sys.exit("no alert")
    time.sleep(0.6)
    subprocess.run([binary, "--stop"], env=env, capture_output=True)
    time.sleep(0.3)
    heard = recorder.first_audible_ms(start)
    if heard is None:
        sys.exit("no sound recorded")
    return heard - float(due.split()[0])


def measure(binary, display, runs, seconds, server, recorder):
    with tempfile.TemporaryDirectory() as home:
        env = program_env(home, "xcb" if display == "x11" else "wayland")
        env["TAVREL_DIAGNOSTICS"] = "1"
        env["PULSE_SERVER"] = server
        env.pop("WAYLAND_DISPLAY", None)
        bus = start_bus(home, env)
        screen = start_xvfb(env) if display == "x11" else start_weston(env)
        if screen is None or (display == "x11" and "DISPLAY" not in env):
            bus.terminate()
            print(f"{display}: the display server did not start")
            return None
        program = Program(binary, env)
        try:
            if program.wait_for(b"first panel shown", 30) is None:
                sys.exit(f"{display}: no window")
            wait_on_bus(binary, env, program.process)
            one_end_point(binary, env, program, recorder, 1)  # the warm-up
            rng = random.Random(12345)
            late = []
            for _ in range(runs):
                time.sleep(rng.uniform(0.0, 1.0))
                late.append(one_end_point(binary, env, program, recorder, seconds))
            return late
        finally:
            program.end()
            screen.terminate()
            screen.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 32
    which = sys.argv[3] if len(sys.argv) > 3 else "both"
    seconds = int(sys.argv[4]) if len(sys.argv) > 4 else 2
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    for tool in ("pulseaudio", "parec", "pactl", "dbus-daemon"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing (scripts/setup.sh installs it)")
    displays = ["x11", "wayland"] if which == "both" else [which]
    with tempfile.TemporaryDirectory() as folder:
        daemon, server = start_pulse(folder)
        recorder = Recorder(server)
        try:
            time.sleep(0.3)
            for display in displays:
                late = measure(binary, display, runs, seconds, server, recorder)
                if not late:
                    continue
                late.sort()
                print(f"{display}, counts of {seconds} s: end second to first sample above "
                      f"-40 dBFS (default sound): "
                      f"median {statistics.median(late):.1f} ms, min {late[0]:.1f}, "
                      f"max {late[-1]:.1f} ({len(late)} runs; goal <= 10 median, <= 25 worst)")
        finally:
            recorder.stop()
            daemon.terminate()
            daemon.wait(timeout=10)


if __name__ == "__main__":
    main()
