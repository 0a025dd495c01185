#!/usr/bin/env python3
"""The real program playing through a real sound server, PulseAudio or PipeWire (the first
argument; "pulseaudio-openal" plays through OpenAL Soft's own PulseAudio output, as a user's
configuration may ask; "pipewire-partial" restarts PipeWire and its session manager but not
its PulseAudio service, as the user's service manager does), with two null sinks on a socket
of its own. The program's stream shows under the
program's name, icon and role; the sinks' monitors record it; it follows the default sink when
that changes and can be moved by the user; it is back within 3 s of the server's return after
the server is stopped and started again, and the program says once that the output went and
once that it came back. In the partial restart the PulseAudio service, while PipeWire is away,
is stood in for by one that takes connections and never answers (the service does so to
clients that come in the moment PipeWire returns): the program gives such a try up and tries
again, more than once while it listens; then PipeWire returns, its session manager 0.5 s
later, and a second time 0.1 s later. Without the server the mixer thread idles; only one thread carries the
mixer's name. Skipped (77) where the server is not installed."""

import array
import os
import socket
import threading
import re
import shutil
import signal
import subprocess
import sys
import time

from program_session import Display, Failure, Program, check, run_script, wait_for

SINKS = ("palmcrest-a", "palmcrest-b")
MIXER_THREAD = "pc-audio-mixer"
SKIP = 77
EXPECTED = {"application.name": "Palmcrest", "media.name": "Palmcrest", "application.icon_name": "palmcrest",
            "application.id": "org.example.palmcrest", "media.role": "game"}
LOST_LINE = "the sound output is gone"
BACK_LINE = "the sound output is back"


def stop_process(process):
    if process is not None and process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(10)


class SoundServer:
    """A sound server as the user the test runs as, with its own runtime folder."""

    tools = ()
    socket_name = "native"

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.socket = os.path.join(folder, self.socket_name)
        client = os.path.join(folder, "client.conf")
        with open(client, "w") as f:
            f.write("autospawn = no\n")  # a client never starts a server of its own
        self.env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, PULSE_RUNTIME_PATH=os.path.join(folder, "pulse"),
                        PULSE_STATE_PATH=os.path.join(folder, "state"), PULSE_CLIENTCONFIG=client,
                        PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.processes = []
        self.log = open(os.path.join(folder, "server.log"), "a")

    @classmethod
    def missing(cls):
        return [tool for tool in cls.tools + ("pactl", "parecord") if shutil.which(tool) is None]

    def spawn(self, *args):
        self.processes.append(subprocess.Popen(list(args), env=self.env, stdout=self.log, stderr=self.log))

    def start(self):
        self.launch()
        wait_for(lambda: all(sink in (self.pactl("list", "short", "sinks") or "") for sink in SINKS), 10,
                 "the sound server to answer with its sinks")
        # PipeWire lists its sinks before its session manager holds the default: until then the
        # default cannot be set, so it is asked again until the server answers with it.
        wait_for(lambda: self.pactl("set-default-sink", SINKS[0]) is not None and
                 (self.pactl("get-default-sink") or "").strip() == SINKS[0], 10, "the default sink to be set")

    def stop(self):
        for process in reversed(self.processes):
            stop_process(process)
        self.processes = []

    def close(self):
        self.stop()

    def pactl(self, *args):
        done = subprocess.run(["pactl"] + list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, timeout=10)
        return done.stdout if done.returncode == 0 else None

    def stream(self, pid):
        """The process's one sink input: its index, the name of its sink, its properties; nothing
        while it has none (or more than one)."""
        sinks = dict(line.split("\t")[:2] for line in (self.pactl("list", "short", "sinks") or "").splitlines())
        found = []
        for block in (self.pactl("list", "sink-inputs") or "").split("Sink Input #")[1:]:
            properties = dict(re.findall(r'^\s+([\w.-]+) = "(.*)"$', block, re.M))
            if properties.get("application.process.id") == str(pid):
                sink = re.search(r"^\s+Sink: (\d+)$", block, re.M)
                found.append((block.split()[0], sinks.get(sink.group(1)) if sink else None, properties))
        return found[0] if len(found) == 1 else None

    def sink_of(self, pid):
        stream = self.stream(pid)
        return stream[1] if stream else None

    def record(self, sink, seconds):
        """Peak and RMS of what the sink plays over the seconds, full scale 1, taken from the
        monitor's first sound on; nothing when the monitor gives less within 10 s."""
        wanted = int(seconds * 44100) * 4  # 16-bit stereo
        recorder = subprocess.Popen(["parecord", "--raw", "--device=%s.monitor" % sink, "--format=s16le",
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


    def tail_through(self, sink, action):
        """Records the sink's monitor while action runs (and for half a second on each side):
        the peak of the last 5 ms before the recording falls silent for good, full scale 1, and
        how long the sound was heard; nothing when nothing was."""
        path = os.path.join(self.folder, "tail.raw")
        with open(path, "wb") as out:
            recorder = subprocess.Popen(["parecord", "--raw", "--device=%s.monitor" % sink, "--format=s16le",
                                         "--channels=2", "--rate=44100", "--latency-msec=10"], env=self.env,
                                        stdout=out, stderr=self.log)
            try:
                time.sleep(0.5)
                action()
                time.sleep(0.5)
            finally:
                recorder.terminate()
                recorder.wait(10)
        with open(path, "rb") as f:
            data = f.read()
        samples = array.array("h", data[:len(data) // 4 * 4])
        heard = [i for i in range(len(samples) - 1, -1, -1) if abs(samples[i]) > 1]
        if not heard:
            return None
        end = heard[0] // 2 + 1  # frames up to the last one heard
        window = samples[max(0, end - 220) * 2:end * 2]  # 5 ms of frames
        return max(abs(s) for s in window) / 32768.0, end / 44100.0


class PulseAudio(SoundServer):
    tools = ("pulseaudio",)

    def launch(self):
        # -n: no default script, so only the null sinks and the socket; as root it warns and runs.
        self.spawn("pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                   "--disallow-exit", "--log-target=stderr",
                   *["--load=module-null-sink sink_name=%s" % sink for sink in SINKS],
                   "--load=module-native-protocol-unix auth-anonymous=1 socket=%s" % self.socket)


class PipeWire(SoundServer):
    """PipeWire with its session manager and its PulseAudio service, on a session bus of its own;
    the null sinks come from a drop-in of the server's configuration."""

    tools = ("pipewire", "wireplumber", "pipewire-pulse", "dbus-daemon")
    socket_name = "pulse/native"  # where its PulseAudio service listens in the runtime folder

    def __init__(self, folder):
        super().__init__(folder)
        drop_ins = os.path.join(folder, "config", "pipewire", "pipewire.conf.d")
        os.makedirs(drop_ins, exist_ok=True)
        with open(os.path.join(drop_ins, "null-sinks.conf"), "w") as f:
            f.write("context.objects = [\n")
            for sink in SINKS:
                f.write("  { factory = adapter args = { factory.name = support.null-audio-sink node.name = \"%s\"\n"
                        "      media.class = Audio/Sink audio.position = [ FL FR ] } }\n" % sink)
            f.write("]\n")
        self.env.update(XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_STATE_HOME=os.path.join(folder, "state"))
        bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             env=self.env, stdout=subprocess.PIPE, text=True, timeout=10, check=True).stdout.split()
        self.env["DBUS_SESSION_BUS_ADDRESS"], self.bus_pid = bus[0], int(bus[1])

    def launch(self):
        self.spawn("pipewire")
        wait_for(lambda: os.path.exists(os.path.join(self.folder, "pipewire-0")), 10, "the PipeWire socket")
        self.spawn("wireplumber")
        self.spawn("pipewire-pulse")

    def close(self):
        super().close()
        os.kill(self.bus_pid, signal.SIGTERM)

    def stop_partly(self):
        """PipeWire and its session manager stop; its PulseAudio service runs on."""
        for process in self.processes[:2]:
            stop_process(process)
        self.processes = self.processes[2:]

    def start_partly(self, session_manager_after):
        self.spawn("pipewire")
        wait_for(lambda: os.path.exists(os.path.join(self.folder, "pipewire-0")), 10, "the PipeWire socket")
        time.sleep(session_manager_after)
        self.spawn("wireplumber")
        self.processes = self.processes[1:] + self.processes[:1]  # the service is stopped last, as before


class Staller:
    """A server on the socket that takes every connection and never answers; the server's own
    socket is set aside meanwhile and put back after."""

    def __init__(self, path):
        self.path = path
        self.aside = path + ".aside"
        os.rename(path, self.aside)
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(16)
        self.taken = []
        self.thread = threading.Thread(target=self.take, daemon=True)
        self.thread.start()

    def take(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.taken.append(connection)

    def close(self):
        self.listener.close()
        os.unlink(self.path)
        os.rename(self.aside, self.path)
        self.thread.join(5)
        for connection in self.taken:
            connection.close()


def follows_and_moves(server, pid, index, sink, properties):
    """The stream's properties; it follows the default sink and can be moved."""
    wrong = dict((k, properties.get(k)) for k, v in EXPECTED.items() if properties.get(k) != v)
    check(not wrong, "the stream's properties: %s" % wrong)
    ours = [k for k in properties if k.startswith(("application.", "media."))]
    check(all(properties[k] for k in ours), "empty properties: %s" % [k for k in ours if not properties[k]])
    check(sink == SINKS[0], "the stream plays on %s, not on the default sink" % sink)

    check(server.pactl("set-default-sink", SINKS[1]) is not None, "the default sink did not change")
    wait_for(lambda: server.sink_of(pid) == SINKS[1], 3, "the stream to follow the default sink")
    peak, rms = server.record(SINKS[1], 1.0)
    print("after the default changed, on %s: peak %.4f" % (SINKS[1], peak))
    check(peak > 0.001, "nothing is heard on the new default sink")
    # WirePlumber 0.4.13 now and then drops a move that comes after the default changed, the
    # command answering success: a paplay stream fares the same. The move is made again, as a
    # user would drag again.
    tries = 5
    for attempt in range(1, tries + 1):
        check(server.pactl("move-sink-input", index, SINKS[0]) is not None, "the stream could not be moved")
        try:
            wait_for(lambda: server.sink_of(pid) == SINKS[0], 2, "the moved stream on its new sink")
            break
        except Failure:
            if attempt == tries:
                raise
            print("the server dropped a move")
    peak, rms = server.record(SINKS[0], 1.0)
    print("moved to %s: peak %.4f" % (SINKS[0], peak))
    check(peak > 0.001, "nothing is heard where the stream was moved")


def restart_partly(server, program, pid):
    """PipeWire restarted without its PulseAudio service, twice; the first time a server that
    never answers stands in while it is away."""
    for round, session_manager_after in enumerate((0.5, 0.1)):
        said = program.stderr().count(BACK_LINE)
        server.stop_partly()
        wait_for(lambda: program.stderr().count(LOST_LINE) > round, 5, "the program to notice the loss")
        if round == 0:
            staller = Staller(server.socket)
            try:
                time.sleep(2.5)
                tries = len(staller.taken)
            finally:
                staller.close()
            print("tries on a server that never answers, in 2.5 s: %d" % tries)
            check(tries >= 2, "the program waited on a server that never answered (%d tries in 2.5 s)" % tries)
        else:
            time.sleep(1.0)
        if round == 0:
            program.wait_frames(10)  # frames go on without the server
            share = program.thread_share(MIXER_THREAD, 3.0)
            print("mixer thread without the server: %.1f %% of a core" % (100 * share))
            check(share < 0.02, "the mixer thread takes %.1f %% of a core without the server" % (100 * share))
        started = time.monotonic()
        server.start_partly(session_manager_after)
        wait_for(lambda: subprocess.run(["pactl", "info"], env=server.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, timeout=10).returncode == 0, 10,
                 "the server to answer")
        answered = time.monotonic()
        wait_for(lambda: program.stderr().count(BACK_LINE) > said, 3, "the program's output back")
        print("session manager %.1f s after: the server answered %.2f s after PipeWire started, the output was back"
              " %.2f s after that" % (session_manager_after, answered - started, time.monotonic() - answered))
        sink = wait_for(lambda: server.sink_of(pid), 3, "the program's stream back on the server")
        peak, rms = server.record(sink, 1.0)
        print("after the partial restart: peak %.4f, rms %.5f" % (peak, rms))
        check(peak > 0.001, "nothing is heard after the partial restart")


def main(kind):
    # "pulseaudio-openal": the user's configuration names OpenAL Soft's PulseAudio driver, so
    # the library's own output plays, pinned to its sink as it is.
    library_output = kind.endswith("-openal")
    partial = kind.endswith("-partial")
    server_class = {"pulseaudio": PulseAudio, "pipewire": PipeWire}[kind.split("-")[0]]
    missing = server_class.missing()
    if missing:
        print("SKIP: %s not installed" % ", ".join(missing))
        return SKIP
    display = Display()
    server = server_class(os.path.join(display.tmp, "sound-server"))
    config = os.path.join(display.tmp, "config")
    program = None
    try:
        server.start()
        env = dict((k, server.env[k]) for k in ("PULSE_SERVER", "PULSE_CLIENTCONFIG"))
        # No OpenAL Soft driver named: the program plays to the server itself.
        drivers = "pulse" if library_output else None
        program = Program(display, "sound-server-" + kind, config, env=dict(env, ALSOFT_DRIVERS=drivers))
        pid = program.process.pid
        window = program.main_window()
        program.wait_frames(20)
        index, sink, properties = wait_for(lambda: server.stream(pid), 10, "the program's stream on the server")
        peak, rms = server.record(sink, 1.0)
        print("on %s: peak %.4f, rms %.5f" % (sink, peak, rms))
        check(peak > 0.001, "nothing is heard on the default sink")
        if not library_output:
            follows_and_moves(server, pid, index, sink, properties)

        if partial:
            restart_partly(server, program, pid)
        else:
            server.stop()
            program.wait_frames(10)  # frames go on without the server
            share = program.thread_share(MIXER_THREAD, 3.0)
            print("mixer thread without the server: %.1f %% of a core" % (100 * share))
            check(share < 0.02, "the mixer thread takes %.1f %% of a core without the server" % (100 * share))
            check(program.process.poll() is None, "the program ended when the sound server went away")

            server.start()
            back = time.monotonic()
            sink = wait_for(lambda: server.sink_of(pid), 3, "the program's stream back on the server")
            print("stream back %.2f s after the server, on %s" % (time.monotonic() - back, sink))
            peak, rms = server.record(sink, 1.0)
            print("after the restart: peak %.4f, rms %.5f" % (peak, rms))
            check(peak > 0.001, "nothing is heard after the restart")
        program.wait_frames(10)

        names = program.thread_names()
        check(names.count(MIXER_THREAD) == 1, "threads named as the mixer: %d of %s" % (names.count(MIXER_THREAD), names))
        said = program.stderr()
        restarts = 2 if partial else 1
        check(said.count(LOST_LINE) == restarts and said.count(BACK_LINE) == restarts and "AL lib" not in said,
              "what the program said while the output was away:\n" + said[-2000:])
        # Esc while it plays: the sound ramps down before the program ends, with no click.
        sink = server.sink_of(pid)
        tail = server.tail_through(sink, lambda: program.escape_cleanly(window))
        check(tail is not None, "nothing was heard before Esc")
        print("through Esc: heard for %.2f s, the last 5 ms before silence peak at %.5f" % (tail[1], tail[0]))
        check(tail[0] < 0.01, "the program's end clicks: the last 5 ms peak at %.3f" % tail[0])
        print("%s restarted: the stream came back and plays; status 0 after Esc" % kind)
        return 0
    finally:
        if program is not None:
            program.stop()
        server.close()
        display.close()


if __name__ == "__main__":
    run_script(lambda: main(sys.argv[1] if len(sys.argv) > 1 else "pulseaudio"))
