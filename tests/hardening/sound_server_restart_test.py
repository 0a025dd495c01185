#!/usr/bin/env python3
"""The real program playing through a real PulseAudio server (a null sink, on a socket of its
own), which is stopped and started again while the program runs: the program goes on, its
stream is back among the server's sink inputs within 3 s of the server's return, and the
sink's monitor records sound again. Without the server the mixer thread idles."""

import array
import os
import shutil
import signal
import subprocess
import time

from program_session import Display, Program, check, run_script, wait_for

SINK = "palmcrest"
MIXER_THREAD = "pc-audio-mixer"
SKIP = 77


class SoundServer:
    """A PulseAudio server as the user the test runs as, with its own runtime folder."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.socket = os.path.join(folder, "native")
        client = os.path.join(folder, "client.conf")
        with open(client, "w") as f:
            f.write("autospawn = no\n")  # a client never starts a server of its own
        self.env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, PULSE_RUNTIME_PATH=os.path.join(folder, "pulse"),
                        PULSE_STATE_PATH=os.path.join(folder, "state"), PULSE_CLIENTCONFIG=client,
                        PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.process = None
        self.log = open(os.path.join(folder, "server.log"), "a")

    def start(self):
        # -n: no default script, so only the null sink and the socket; as root it warns and runs.
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
             "--log-target=stderr", "--load=module-null-sink sink_name=%s" % SINK,
             "--load=module-native-protocol-unix auth-anonymous=1 socket=%s" % self.socket],
            env=self.env, stdout=self.log, stderr=self.log)
        wait_for(lambda: self.pactl("info") is not None, 10, "the sound server to answer")

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.process = None

    def pactl(self, *args):
        done = subprocess.run(["pactl"] + list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=10)
        return done.stdout if done.returncode == 0 else None

    def sink_inputs(self, pid):
        """The sink inputs of the process."""
        out = self.pactl("list", "sink-inputs") or ""
        return out.count('application.process.id = "%d"' % pid)

    def record(self, seconds):
        """Peak and RMS of what the sink plays over the seconds, full scale 1, taken from the
        monitor's first sound on; nothing when the monitor gives less within 10 s."""
        wanted = int(seconds * 44100) * 4  # 16-bit stereo
        recorder = subprocess.Popen(["parecord", "--raw", "--device=%s.monitor" % SINK, "--format=s16le",
                                     "--channels=2", "--rate=44100"], env=self.env, stdout=subprocess.PIPE,
                                    stderr=self.log)
        data = b""
        deadline = time.monotonic() + 10
        try:
            while len(data) < wanted and time.monotonic() < deadline:
                chunk = recorder.stdout.read1(wanted - len(data))
                if not chunk:
                    break
                data += chunk
        finally:
            recorder.kill()
            recorder.wait(10)
            recorder.stdout.close()
        samples = array.array("h", data[:len(data) // 2 * 2])
        if len(data) < wanted or not samples:
            return 0.0, 0.0
        peak = max(abs(s) for s in samples) / 32768.0
        rms = (sum(s * s for s in samples) / len(samples)) ** 0.5 / 32768.0
        return peak, rms


def main():
    if shutil.which("pulseaudio") is None or shutil.which("parecord") is None:
        print("SKIP: pulseaudio and pulseaudio-utils are not installed")
        return SKIP
    display = Display()
    server = SoundServer(os.path.join(display.tmp, "sound-server"))
    config = os.path.join(display.tmp, "config")
    program = None
    try:
        server.start()
        env = dict((k, server.env[k]) for k in ("PULSE_SERVER", "PULSE_CLIENTCONFIG"))
        program = Program(display, "sound-server-restart", config, env=dict(env, ALSOFT_DRIVERS="pulse"))
        window = program.main_window()
        program.wait_frames(20)
        wait_for(lambda: server.sink_inputs(program.process.pid), 10, "the program's stream on the server")
        peak, rms = server.record(1.0)
        print("before the restart: peak %.4f, rms %.5f" % (peak, rms))
        check(peak > 0.001, "nothing is heard before the restart")

        server.stop()
        program.wait_frames(10)  # frames go on without the server
        share = program.thread_share(MIXER_THREAD, 3.0)
        print("mixer thread without the server: %.1f %% of a core" % (100 * share))
        check(share < 0.02, "the mixer thread takes %.1f %% of a core without the server" % (100 * share))
        check(program.process.poll() is None, "the program ended when the sound server went away")

        server.start()
        back = time.monotonic()
        wait_for(lambda: server.sink_inputs(program.process.pid), 3, "the program's stream back on the server")
        print("stream back %.2f s after the server" % (time.monotonic() - back))
        peak, rms = server.record(1.0)
        print("after the restart: peak %.4f, rms %.5f" % (peak, rms))
        check(peak > 0.001, "nothing is heard after the restart")
        program.wait_frames(10)

        program.escape_cleanly(window)
        print("sound server restarted: the stream came back and plays; status 0 after Esc")
        return 0
    finally:
        if program is not None:
            program.stop()
        server.stop()
        display.close()


if __name__ == "__main__":
    run_script(main)
