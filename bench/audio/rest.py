#!/usr/bin/env python3
"""The program's sound on a private sound server, builds side by side in one run (each build's
program on a server of its own, all at once, the presses alternating between them): with Sound
and Music off, the wake-ups per second of each audio thread, the processor of the audio threads
and of the servers, and the sink's state once the server's idle time is past; then how long
Sound on and Music on take from the key to the first sound on the sink's monitor.

    python3 bench/audio/rest.py [--server pipewire|pulseaudio] [--rounds N] [--from-suspended] LABEL=BUILD_DIR ...

BUILD_DIR holds palmcrest and tests/soak/soak_shim.so (the frame counter the window tests
preload). The key's time is taken just before xdotool sends it, so the figure includes the
key's own delivery; the sound's time is when the monitor's first loud frame reached this
script, less the frames that came after it in the same read.
"""

import argparse
import os
import statistics
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "hardening"))
os.environ.setdefault("PALMCREST_BIN", "palmcrest")
os.environ.setdefault("PALMCREST_SOAK_SHIM", "")
import program_session  # noqa: E402
import sound_server_restart_test as servers  # noqa: E402

RATE = 44100
AUDIO_THREADS = ("pc-audio-mixer", "pc-audio-out")


class Monitor:
    """The sink's monitor read as it comes, each read stamped with the time it arrived."""

    def __init__(self, server, sink):
        self.recorder = subprocess.Popen(["parecord", "--raw", "--device=%s.monitor" % sink, "--format=s16le",
                                          "--channels=2", "--rate=%d" % RATE, "--latency-msec=5"], env=server.env,
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.reads = []
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self.read, daemon=True)
        self.thread.start()

    def read(self):
        while True:
            chunk = self.recorder.stdout.read1(441 * 4)
            if not chunk:
                return
            with self.lock:
                self.reads.append((time.monotonic(), chunk))

    def onset(self, since, threshold=0.01, timeout=2.0):
        """When the first loud frame after `since` played, or None."""
        deadline = time.monotonic() + timeout
        checked = 0
        while time.monotonic() < deadline:
            with self.lock:
                reads = self.reads[checked:]
            for arrived, chunk in reads:
                checked += 1
                if arrived < since:
                    continue
                frames = len(chunk) // 4
                for i in range(frames):
                    left = int.from_bytes(chunk[4 * i:4 * i + 2], "little", signed=True)
                    right = int.from_bytes(chunk[4 * i + 2:4 * i + 4], "little", signed=True)
                    if max(abs(left), abs(right)) > threshold * 32768:
                        return arrived - (frames - i) / RATE
            time.sleep(0.005)
        return None

    def close(self):
        self.recorder.kill()
        self.recorder.wait(10)


def thread_counters(pid):
    """Per thread name: context switches (voluntary and not) and processor ticks."""
    counts = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, tid)) as f:
                status = dict(line.split(":", 1) for line in f if ":" in line)
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except (FileNotFoundError, ProcessLookupError):
            continue
        name = status["Name"].strip()
        switches = int(status["voluntary_ctxt_switches"]) + int(status["nonvoluntary_ctxt_switches"])
        ticks = int(fields[11]) + int(fields[12])
        old = counts.get(name, (0, 0))
        counts[name] = (old[0] + switches, old[1] + ticks)
    return counts


def process_ticks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def at_rest(server, program, seconds):
    """Wake-ups per second of each audio thread, their processor and the servers' over the
    seconds, and the sink's state at the end."""
    pid = program.process.pid
    hz = os.sysconf("SC_CLK_TCK")
    servers_before = sum(process_ticks(p.pid) for p in server.processes)
    before = thread_counters(pid)
    start = time.monotonic()
    time.sleep(seconds)
    after = thread_counters(pid)
    servers_after = sum(process_ticks(p.pid) for p in server.processes)
    elapsed = time.monotonic() - start
    wakeups = dict((name, (after[name][0] - before.get(name, (0, 0))[0]) / elapsed) for name in AUDIO_THREADS
                   if name in after)
    audio_cpu = sum(after[n][1] - before.get(n, (0, 0))[1] for n in AUDIO_THREADS if n in after) / hz / elapsed
    sinks = server.pactl("list", "short", "sinks") or ""
    state = [line.split("\t")[-1] for line in sinks.splitlines() if line.split("\t")[1] == servers.SINKS[0]]
    return {"wakeups": wakeups, "audio_cpu": 100 * audio_cpu,
            "servers_cpu": 100 * (servers_after - servers_before) / hz / elapsed, "sink": state[0] if state else "?"}


def key_to_sound(display, program, window, monitor, menu, on, off, settle):
    """From the menu's last key to the first sound, in seconds; then switched off again."""
    display.run("xdotool", "windowfocus", "--sync", str(window))
    display.run("xdotool", "key", menu)
    time.sleep(0.2)
    pressed = time.monotonic()
    display.run("xdotool", "key", on)
    heard = monitor.onset(pressed)
    time.sleep(0.5)
    display.run("xdotool", "key", menu)
    time.sleep(0.2)
    display.run("xdotool", "key", off)
    time.sleep(settle)
    return None if heard is None else heard - pressed


class Session:
    """One build's program on a display and a sound server of its own."""

    def __init__(self, label, build, kind):
        self.label = label
        program_session.BIN = os.path.join(build, "palmcrest")
        program_session.SHIM = os.path.join(build, "tests", "soak", "soak_shim.so")
        self.display = program_session.Display()
        server_class = {"pipewire": servers.PipeWire, "pulseaudio": servers.PulseAudio}[kind]
        self.server = server_class(os.path.join(self.display.tmp, "sound-server"))
        self.program = self.monitor = None
        self.result = {"sound": [], "music": [], "suspended": []}
        self.server.start()
        if kind == "pulseaudio":
            # The desktop's PulseAudio suspends a sink idle for 5 s, as PipeWire does.
            self.server.pactl("load-module", "module-suspend-on-idle")
        env = dict((k, self.server.env[k]) for k in ("PULSE_SERVER", "PULSE_CLIENTCONFIG"))
        self.program = program_session.Program(self.display, "audio-rest-" + label,
                                               os.path.join(self.display.tmp, "config"),
                                               env=dict(env, ALSOFT_DRIVERS=None))
        self.window = self.program.main_window()
        self.program.wait_frames(20)
        self.sink = program_session.wait_for(lambda: self.server.sink_of(self.program.process.pid), 10,
                                             "the program's stream")

    def sound_off(self):
        # The music is off from the start.
        self.display.run("xdotool", "windowfocus", "--sync", str(self.window))
        self.display.run("xdotool", "key", "--delay", "80", "alt+o", "o")

    def measure(self, when, seconds):
        self.result[when] = at_rest(self.server, self.program, seconds)

    def start_monitor(self):
        # A recording of the monitor keeps the sink running: it begins only after the rest.
        self.monitor = Monitor(self.server, self.sink)

    def press(self, what):
        menu, on, off = {"sound": ("alt+o", "s", "o"), "music": ("alt+m", "m", "u")}[what]
        self.result[what].append(key_to_sound(self.display, self.program, self.window, self.monitor, menu, on, off,
                                              1.0))

    def sink_state(self):
        sinks = self.server.pactl("list", "short", "sinks") or ""
        states = [line.split("\t")[-1] for line in sinks.splitlines() if line.split("\t")[1] == self.sink]
        return states[0] if states else "?"

    def press_from_suspended(self):
        """Sound on as press gives it, once the sink is suspended (7 s at the most, for a build
        whose sink never is): the recording of the monitor, which wakes the sink too, begins
        with the key and ends after it."""
        deadline = time.monotonic() + 7.0
        while self.sink_state() != "SUSPENDED" and time.monotonic() < deadline:
            time.sleep(0.1)
        suspended = self.sink_state() == "SUSPENDED"
        self.display.run("xdotool", "windowfocus", "--sync", str(self.window))
        self.display.run("xdotool", "key", "alt+o")
        time.sleep(0.2)
        monitor = Monitor(self.server, self.sink)
        try:
            pressed = time.monotonic()
            self.display.run("xdotool", "key", "s")
            heard = monitor.onset(pressed)
            time.sleep(0.5)
        finally:
            monitor.close()
        self.display.run("xdotool", "key", "alt+o")
        time.sleep(0.2)
        self.display.run("xdotool", "key", "o")
        self.result["suspended"].append((None if heard is None else heard - pressed, suspended))

    def close(self):
        if self.monitor is not None:
            self.monitor.close()
        if self.program is not None:
            self.program.stop()
        self.server.close()
        self.display.close()


def at_once(sessions, action):
    """Runs action(session) for every session at the same time."""
    threads = [threading.Thread(target=action, args=(s,)) for s in sessions]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


def run(builds, kind, rounds, rest_seconds, from_suspended):
    """Every build's program at once, each on its own server; the presses alternate between
    them, round by round, the order turned about each round (from a suspended sink, every
    build's press of a round comes at the same time)."""
    sessions = []
    try:
        for label, build in builds:
            sessions.append(Session(label, build, kind))
        time.sleep(1.0)
        at_once(sessions, lambda s: s.measure("playing", 3.0))
        for session in sessions:
            session.sound_off()
        time.sleep(6.0)  # the servers suspend a sink idle for 5 s
        at_once(sessions, lambda s: s.measure("resting", rest_seconds))
        if from_suspended:
            for round in range(rounds):
                at_once(sessions, lambda s: s.press_from_suspended())
        for session in sessions if not from_suspended else ():
            session.start_monitor()
        time.sleep(1.0)
        for what in ("sound", "music") if not from_suspended else ():
            for round in range(rounds):
                for session in sessions if round % 2 == 0 else reversed(sessions):
                    session.press(what)
        for session in sessions:
            session.program.escape_cleanly(session.window)
        return dict((s.label, s.result) for s in sessions)
    finally:
        for session in sessions:
            session.close()


def milliseconds(values):
    heard = [v for v in values if v is not None]
    if not heard:
        return "nothing heard"
    missed = len(values) - len(heard)
    return "median %.1f ms (%.1f to %.1f)%s" % (1000 * statistics.median(heard), 1000 * min(heard), 1000 * max(heard),
                                                 ", %d not heard" % missed if missed else "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", default="pipewire", choices=("pipewire", "pulseaudio"))
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--rest-seconds", type=float, default=5.0)
    parser.add_argument("--from-suspended", action="store_true",
                        help="Sound on only, each press once the sink is suspended")
    parser.add_argument("builds", nargs="+", help="LABEL=BUILD_DIR")
    args = parser.parse_args()
    results = run([spec.split("=", 1) for spec in args.builds], args.server, args.rounds, args.rest_seconds,
                  args.from_suspended)
    for label, result in results.items():
        print("%s on %s" % (label, args.server))
        for when in ("playing", "resting"):
            r = result[when]
            wakeups = ", ".join("%s %.1f/s" % item for item in sorted(r["wakeups"].items()))
            print("  %s: wake-ups %s; audio threads %.2f %% of a core, servers %.2f %%; sink %s" % (
                "Sound on" if when == "playing" else "Sound and Music off", wakeups, r["audio_cpu"],
                r["servers_cpu"], r["sink"]))
        if args.from_suspended:
            met = sum(1 for _, suspended in result["suspended"] if suspended)
            print("  key to sound, Sound on, the sink suspended before %d of %d presses: %s" % (
                met, len(result["suspended"]), milliseconds([heard for heard, _ in result["suspended"]])))
        else:
            print("  key to sound, Sound on: %s" % milliseconds(result["sound"]))
            print("  key to sound, Music on: %s" % milliseconds(result["music"]))


if __name__ == "__main__":
    main()
