#!/usr/bin/env python3
"""How soon the program's sound output is back after its sound server restarts: the time from
the server first answering (`pactl info`) to the program's "back" line, over trials.

    python3 bench/audio/restart.py KIND TRIALS [SESSION_MANAGER_AFTER] [DOWN_SECONDS]

KIND: "partial" (PipeWire and WirePlumber stopped, the PulseAudio service left running;
PipeWire started DOWN_SECONDS later, WirePlumber SESSION_MANAGER_AFTER seconds after it),
"service" (PipeWire's PulseAudio service alone), "all" (the three together) or
"pulseaudio". The program is PALMCREST_BIN, with PALMCREST_SOAK_SHIM preloaded, as in the
window tests (`ctest --test-dir build -R hardening_sound_server_restart_pipewire -V` shows
the variables).
"""

import os
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "hardening"))
import sound_server_restart_test as servers  # noqa: E402
from program_session import Display, Program, wait_for  # noqa: E402


def first_answer(server, answers, limit=15):
    start = time.monotonic()
    while time.monotonic() - start < limit:
        done = subprocess.run(["pactl", "info"], env=server.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, timeout=10)
        if done.returncode == 0:
            answers.append(time.monotonic())
            return
        time.sleep(0.02)


def main(kind, trials, session_manager_after, down):
    display = Display()
    server_class = servers.PulseAudio if kind == "pulseaudio" else servers.PipeWire
    server = server_class(os.path.join(display.tmp, "sound-server"))
    program = None
    times = []
    try:
        server.start()
        env = dict((k, server.env[k]) for k in ("PULSE_SERVER", "PULSE_CLIENTCONFIG"))
        program = Program(display, "restart-%s-%d" % (kind, os.getpid()), os.path.join(display.tmp, "config"),
                          env=dict(env, ALSOFT_DRIVERS=None))
        pid = program.process.pid
        program.main_window()
        program.wait_frames(20)
        wait_for(lambda: server.stream(pid), 10, "the program's stream")
        for trial in range(trials):
            said = program.stderr().count(servers.BACK_LINE)
            if kind == "partial":
                server.stop_partly()
            elif kind == "service":
                servers.stop_process(server.processes[2])
                server.processes = server.processes[:2]
            else:
                server.stop()
            time.sleep(down)
            answers = []
            asking = threading.Thread(target=first_answer, args=(server, answers))
            asking.start()
            if kind == "partial":
                server.start_partly(session_manager_after)
            elif kind == "service":
                server.spawn("pipewire-pulse")
            else:
                server.launch()
            wait_for(lambda: program.stderr().count(servers.BACK_LINE) > said, 20, "the output back")
            back = time.monotonic()
            asking.join()
            wait_for(lambda: server.sink_of(pid), 5, "the stream back on the server")
            times.append(back - answers[0])
            print("trial %d: back %.2f s after the server first answered" % (trial, times[-1]), flush=True)
            time.sleep(1.0)
        print("%s: %s" % (kind, " ".join("%.2f" % t for t in sorted(times))))
    finally:
        if program is not None:
            program.stop()
        server.close()
        display.close()


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]) if len(sys.argv) > 3 else 0.5,
         float(sys.argv[4]) if len(sys.argv) > 4 else 1.0)
