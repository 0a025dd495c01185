#!/usr/bin/env python3
"""The program's stream corked and uncorked on a real sound server (the first argument,
pulseaudio or pipewire), as the mixer rests it in silence and wakes it for the next sound:
the sink's monitor, recorded throughout, hears the level played before the cork and the one
played after it, and nothing of what the stream was asked for while corked. Whatever the
server holds from then on would be played before the next sound. The probe (the second
argument) plays the levels. Skipped (77) where the server is not installed."""

import array
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "hardening"))
os.environ.setdefault("PALMCREST_BIN", "palmcrest")  # the program itself is not run here
os.environ.setdefault("PALMCREST_SOAK_SHIM", "")
from program_session import check, run_script  # noqa: E402
from sound_server_restart_test import SINKS, SKIP, PipeWire, PulseAudio  # noqa: E402

LEVELS = {"before the cork": 0.25, "while corked": 0.5, "after the cork": 0.75}


def runs_at(samples, level):
    """The longest run of frames at the level (either channel), in frames."""
    target = level * 32768
    longest = run = 0
    for i in range(0, len(samples) - 1, 2):
        run = run + 1 if abs(samples[i] - target) < 200 and abs(samples[i + 1] - target) < 200 else 0
        longest = max(longest, run)
    return longest


def main(kind, probe):
    server_class = {"pulseaudio": PulseAudio, "pipewire": PipeWire}[kind]
    missing = server_class.missing()
    if missing:
        print("SKIP: %s not installed" % ", ".join(missing))
        return SKIP
    folder = tempfile.TemporaryDirectory(prefix="palmcrest-uncork-")
    server = server_class(os.path.join(folder.name, "sound-server"))
    try:
        server.start()
        path = os.path.join(server.folder, "monitor.raw")
        with open(path, "wb") as out:
            recorder = subprocess.Popen(["parecord", "--raw", "--device=%s.monitor" % SINKS[0], "--format=s16le",
                                         "--channels=2", "--rate=44100", "--latency-msec=10"], env=server.env,
                                        stdout=out, stderr=server.log)
            try:
                time.sleep(0.5)
                played = subprocess.run([probe], env=server.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, timeout=30)
                time.sleep(0.3)
            finally:
                recorder.terminate()
                recorder.wait(10)
        print(played.stdout.strip())
        check(played.returncode == 0, "the probe ended with status %d" % played.returncode)
        with open(path, "rb") as f:
            data = f.read()
        samples = array.array("h", data[:len(data) // 4 * 4])
        runs = dict((name, runs_at(samples, level)) for name, level in LEVELS.items())
        print("longest runs on the monitor, frames at 44.1 kHz: %s" % ", ".join("%s %d" % r for r in runs.items()))
        check(runs["before the cork"] > 4410 and runs["after the cork"] > 4410,
              "the stream was not heard before and after the cork")
        # A resampler's step from one level to the next passes the corked one for a frame or two.
        check(runs["while corked"] < 20, "the server played %.1f ms of what was asked while corked"
              % (1000.0 * runs["while corked"] / 44100))
        return 0
    finally:
        server.close()
        folder.cleanup()


if __name__ == "__main__":
    run_script(lambda: main(sys.argv[1], sys.argv[2]))
