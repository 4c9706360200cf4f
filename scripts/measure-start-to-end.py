#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Measures how long after `tavrel --start N` the end point's first sound reaches the speaker,
for N = 1 to 10 s: the real program (offscreen, a private bus, settings of its own) plays
through a private PulseAudio daemon whose null sink's monitor is recorded with
`parec --latency-msec=10`. A sample's time is the arrival of its read less the samples after
it in that read; the first sample above -40 dBFS after the command was started is the end
point's. The figure is that time less N seconds, from just before the command is started, so
the command's own start (the launcher, the bus call) is inside it. One program serves every
run: each alert is stopped with `tavrel --stop` before the next start.

Floors, in the same run: `tavrel --status` (the command's own start and bus round trip), and
`paplay` of a tone that starts at once (the sound server's own path from a new stream to the
monitor, with paplay's start inside it).

usage: scripts/measure-start-to-end.py BUILD_DIR [RUNS]
"""
import array
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time
import wave

from measure_support import program_env, start_bus, wait_on_bus

RATE = 16000
THRESHOLD = 328  # -40 dBFS of 16-bit samples


class Monitor:
    """Records the null sink's monitor; keeps each read with the time it arrived."""

    def __init__(self, server):
        self.reads = []
        self.lock = threading.Lock()
        self.process = subprocess.Popen(
            ["parec", "--server=" + server, "--device=null.monitor", "--raw",
             "--format=s16le", f"--rate={RATE}", "--channels=1", "--latency-msec=10"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        fd = self.process.stdout.fileno()
        while True:
            data = os.read(fd, 4096)
            if not data:
                return
            arrived = time.monotonic()
            with self.lock:
                self.reads.append((arrived, data))

    def first_sound_after(self, since, timeout):
        """The time of the first sample above the threshold played after since, or None."""
        deadline = time.monotonic() + timeout
        with self.lock:
            checked = len(self.reads)
        # The reads that arrived since the moment looked for began hold its samples too.
        while checked > 0 and self.reads[checked - 1][0] >= since:
            checked -= 1
        while time.monotonic() < deadline:
            with self.lock:
                reads = self.reads[checked:]
            for arrived, data in reads:
                checked += 1
                samples = array.array("h", data[: len(data) // 2 * 2])
                for i, sample in enumerate(samples):
                    at = arrived - (len(samples) - i) / RATE
                    if at >= since and abs(sample) > THRESHOLD:
                        return at
            time.sleep(0.005)
        return None

    def wait_for_silence(self, seconds=0.3, timeout=10):
        """Returns once the monitor has been silent for the given time."""
        deadline = time.monotonic() + timeout
        quiet_since = time.monotonic()
        checked = len(self.reads)
        while time.monotonic() < deadline:
            with self.lock:
                reads = self.reads[checked:]
            checked += len(reads)
            for arrived, data in reads:
                if any(abs(s) > THRESHOLD for s in array.array("h", data[: len(data) // 2 * 2])):
                    quiet_since = arrived
            if time.monotonic() - quiet_since >= seconds:
                return
            time.sleep(0.02)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


class Lines:
    """The program's stderr lines with the time each arrived."""

    def __init__(self, stream):
        self.lines = []
        self.thread = threading.Thread(target=self.read, args=(stream,), daemon=True)
        self.thread.start()

    def read(self, stream):
        for line in iter(stream.readline, b""):
            self.lines.append((time.monotonic(), line))

    def first_after(self, since, text):
        for at, line in list(self.lines):
            if at >= since and text in line:
                return at
        return None


def start_pulse(home):
    """A PulseAudio daemon of the run with a null sink; returns it and its server address."""
    run = os.path.join(home, "pulse-run")
    os.makedirs(run, mode=0o700)
    socket = os.path.join(run, "native")
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=run,
               XDG_CONFIG_HOME=os.path.join(home, "pulse-config"))
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("PULSE_SERVER", None)
    daemon = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
         "--use-pid-file=no", "--disable-shm=yes", "--system=no",
         "-L", f"module-null-sink sink_name=null rate={RATE} channels=1 format=s16le",
         "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    server = "unix:" + socket
    deadline = time.monotonic() + 10
    while subprocess.run(["pactl", "--server=" + server, "info"],
                         capture_output=True).returncode != 0:
        if time.monotonic() > deadline or daemon.poll() is not None:
            sys.exit("pulseaudio did not start")
        time.sleep(0.05)
    return daemon, server


def write_tone(path):
    """A 1 kHz tone of 0.3 s at half scale that starts with its first sample."""
    with wave.open(path, "wb") as tone:
        tone.setnchannels(1)
        tone.setsampwidth(2)
        tone.setframerate(RATE)
        frames = bytearray()
        for i in range(RATE * 3 // 10):
            frames += struct.pack("<h", 16000 if (i // 8) % 2 == 0 else -16000)
        tone.writeframes(bytes(frames))


def summary(values):
    return (f"median {statistics.median(values):6.1f} ms, min {min(values):6.1f}, "
            f"max {max(values):6.1f} ({len(values)} runs)")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    binary = os.path.abspath(os.path.join(build, "tavrel"))
    for tool in ("pulseaudio", "parec", "pactl", "paplay", "dbus-daemon"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing (scripts/setup.sh installs it)")
    with tempfile.TemporaryDirectory() as home:
        pulse, server = start_pulse(home)
        monitor = Monitor(server)
        env = program_env(home, "offscreen")
        env["TAVREL_DIAGNOSTICS"] = "1"
        env["PULSE_SERVER"] = server
        bus = start_bus(home, env)
        program = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE)
        lines = Lines(program.stderr)
        try:
            wait_on_bus(binary, env, program)
            tone = os.path.join(home, "tone.wav")
            write_tone(tone)
            status, paplay = [], []
            for _ in range(10):
                began = time.monotonic()
                subprocess.run([binary, "--status"], env=env, capture_output=True)
                status.append((time.monotonic() - began) * 1000)
                monitor.wait_for_silence()
                began = time.monotonic()
                player = subprocess.Popen(["paplay", "--server=" + server, tone])
                heard = monitor.first_sound_after(began, 5)
                player.wait(timeout=10)
                if heard is None:
                    sys.exit("the tone was not heard on the monitor")
                paplay.append((heard - began) * 1000)
            # One alert before the measured ones: the first stream of the program loads its
            # sound libraries.
            late = {n: [] for n in range(1, 11)}
            alerted, sounded, command, returned = [], [], [], []
            for n in [1] + [n for _ in range(runs) for n in range(1, 11)]:
                monitor.wait_for_silence()
                began = time.monotonic()
                subprocess.run([binary, "--start", str(n)], env=env, capture_output=True)
                command.append((time.monotonic() - began) * 1000)
                heard = monitor.first_sound_after(began, n + 5)
                if heard is None:
                    sys.exit(f"no sound for --start {n}")
                late[n].append((heard - began) * 1000 - n * 1000)
                returned.append(late[n][-1] - command[-1])
                alert = lines.first_after(began, b"alert started")
                if alert is not None:
                    alerted.append((alert - began) * 1000 - n * 1000)
                    sounded.append((heard - alert) * 1000)
                subprocess.run([binary, "--stop"], env=env, capture_output=True)
                subprocess.run([binary, "--clear"], env=env, capture_output=True)
            late[1].pop(0)
            alerted.pop(0)
            command.pop(0)
            returned.pop(0)
            sounded.pop(0)
            every = [x for values in late.values() for x in values]
            with open("/proc/loadavg") as f:
                load = f.read().split()[0]
            for n, values in late.items():
                print(f"--start {n:2}: {summary(values)} after N s")
            floor = statistics.median(status)
            print(f"all: median {statistics.median(every):.1f} ms, max {max(every):.1f} ms, "
                  f"{sum(1 for x in every if abs(x) <= 20)} of {len(every)} within 20 ms")
            print(f"of which the command to the alert's start (its stderr line, less N s): "
                  f"{summary(alerted)}")
            print(f"and the alert's start to its first sample: {summary(sounded)}")
            print(f"the command tavrel --start N itself: {summary(command)}")
            print(f"from the command's return to the first sample, less N s: "
                  f"{summary(returned)}, {sum(1 for x in returned if abs(x) <= 20)} of "
                  f"{len(returned)} within 20 ms")
            print(f"floor tavrel --status: {summary(status)}")
            print(f"floor paplay of a tone to the monitor: {summary(paplay)}")
            print(f"ratio of the median to the floors' sum: "
                  f"{statistics.median(every) / (floor + statistics.median(paplay)):.2f} x "
                  f"(load average {load})")
        finally:
            program.terminate()
            program.wait(timeout=10)
            bus.terminate()
            bus.wait(timeout=10)
            monitor.stop()
            pulse.terminate()
            pulse.wait(timeout=10)


if __name__ == "__main__":
    main()
