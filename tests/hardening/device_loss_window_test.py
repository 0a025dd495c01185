#!/usr/bin/env python3
"""The real program losing its audio output while it runs (OpenAL Soft's wave-file backend
with device_loss_shim preloaded, which fails its writes on cue, as an unplugged device does):
the frames go on, no message box appears, every Sound, Music and sound-carrying Render
command still works, the music switched on without a device costs the mixer thread next to
nothing, the output is written again once the device is back (the shim writes each device
opened again to a file of its own), and Esc ends the program normally."""

import os
import time

from program_session import Display, Program, check, run_script, wait_for

LOSS_SHIM = os.environ["PALMCREST_DEVICE_LOSS_SHIM"]
MIXER_THREAD = "pc-audio-mixer"


def size(path):
    try:
        return os.path.getsize(path)
    except FileNotFoundError:
        return 0


def main():
    display = Display()
    wave = os.path.join(display.tmp, "output.wav")
    trigger = os.path.join(display.tmp, "lose-device")
    conf = os.path.join(display.tmp, "alsoft.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers=wave\nchannels=stereo\nfrequency=44100\n[wave]\nfile=%s\n" % wave)
    config = os.path.join(display.tmp, "config")
    program = Program(display, "device-loss", config, preload=[LOSS_SHIM],
                      env={"ALSOFT_CONF": conf, "ALSOFT_DRIVERS": "", "PALMCREST_WAVE_FILE": wave,
                           "PALMCREST_LOSE_DEVICE_WHEN": trigger})
    try:
        window = program.main_window()
        program.wait_frames(30)
        display.keys(window, "alt+m", "m")  # Music on, so that every kind of sound is playing
        grown = size(wave)
        wait_for(lambda: size(wave) > grown + 44100, 10, "the output to be written")

        open(trigger, "w").close()
        # Silence: once the device is gone nothing more is written.
        def settled():
            before = size(wave)
            time.sleep(1.0)
            return size(wave) == before
        wait_for(settled, 20, "the output to stop")
        print("output stopped at %d bytes; frames so far %d" % (size(wave), program.frames()))

        # Music off and on again without a device: nothing is rendered for an output that is gone.
        display.keys(window, "alt+m", "u")
        program.wait_frames(5)
        display.keys(window, "alt+m", "m")
        program.wait_frames(5)
        share = program.thread_share(MIXER_THREAD, 5.0)
        print("mixer thread with the music on and no device: %.1f %% of a core" % (100 * share))
        check(share < 0.02, "the mixer thread takes %.1f %% of a core without a device" % (100 * share))

        program.wait_frames(30)
        for keys in (["alt+o", "o"], ["alt+o", "s"], ["alt+m", "u"], ["alt+m", "m"], ["alt+r", "r"], ["alt+r", "r"],
                     ["alt+r", "o"], ["alt+r", "o"], ["alt+r", "a"], ["alt+r", "a"]):
            display.keys(window, *keys)
            program.wait_frames(10)
            check(program.process.poll() is None, "the program ended after %s" % "+".join(keys))
        boxes = program.windows(os.path.basename(program.process.args[0]))
        check(not boxes, "a message box appeared after the device was lost")
        program.wait_frames(60)

        # The device back: the mixer opens it again within a second or two, and plays on.
        os.remove(trigger)
        again = wave + ".2"
        wait_for(lambda: size(again) > 44100 * 8, 5, "the output to be written again after the device came back")
        check(program.process.poll() is None, "the program ended when the device came back")

        program.escape_cleanly(window)
        print("device lost: frames went on (%d in all), commands handled, status 0 after Esc" % program.frames())
        return 0
    finally:
        program.stop()
        display.close()


if __name__ == "__main__":
    run_script(main)
