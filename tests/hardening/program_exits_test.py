#!/usr/bin/env python3
"""Every way the program ends: Esc after running, a second start that finds the first, a
start-up whose audio cannot start, and the end of the session (SIGTERM) while a dialog, a box
or a menu is open. Each ends as it should, and (in the sanitizer build) with no leak or other
report of the sanitizers on standard error."""

import os
import signal
import time

from program_session import BIN, Display, Program, check, run_script, wait_for


def normal_exit(display, config):
    program = Program(display, "exit-normal", config)
    try:
        window = program.main_window()
        program.wait_frames(20)
        program.escape_cleanly(window, "Esc")
        print("Esc: status 0, no sanitizer report")
    finally:
        program.stop()


def second_instance(display, config):
    first = Program(display, "exit-first", config)
    second = None
    try:
        window = first.main_window()
        first.wait_frames(10)
        second = Program(display, "exit-second", config)
        boxes = second.dismiss_boxes()
        status = second.wait_exit()
        check(boxes == 1, "second start: %d message boxes" % boxes)
        check("Application is already running..." in second.stderr(), "second start: no message")
        second.check_status(status, 0, "second start")
        check(not second.sanitizer_reports(), "second start: %s\n%s" % (second.sanitizer_reports(),
                                                                        second.stderr()[-3000:]))
        first.wait_frames(10)
        display.keys(window, "Escape")
        first.check_status(first.wait_exit(), 0, "first copy, Esc")
        check(not first.sanitizer_reports(), "first copy: %s" % first.sanitizer_reports())
        print("second start: one box, status 0, no sanitizer report")
    finally:
        first.stop()
        if second is not None:
            second.stop()


def audio_start_up_failure(display, config):
    conf = os.path.join(display.tmp, "no-driver.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers=no-such-driver\n")
    program = Program(display, "exit-no-audio", config, env={"ALSOFT_CONF": conf, "ALSOFT_DRIVERS": ""})
    try:
        boxes = program.dismiss_boxes()
        status = program.wait_exit()
        check(boxes == 2, "no audio device: %d message boxes, not 2" % boxes)
        check("Can't initialize DirectMusic objects." in program.stderr(), "no audio device: no message")
        check(not program.sanitizer_reports(), "no audio device: %s\n%s" % (program.sanitizer_reports(),
                                                                            program.stderr()[-3000:]))
        print("no audio device: two boxes, status %d, no sanitizer report" % status)
    finally:
        program.stop()


def thread_refused_at_start_up(display, config):
    """The system refuses the sound mixer's thread (a user at the limit of processes): the
    program says so in a box and on standard error, and ends with a status that is not 0."""
    program = Program(display, "exit-no-thread", config, preload=[os.environ["PALMCREST_THREAD_REFUSAL_SHIM"]])
    try:
        boxes = program.dismiss_boxes()
        status = program.wait_exit()
        said = program.stderr()
        check(status != 0, "thread refused: status 0\n" + said[-3000:])
        check(boxes == 1, "thread refused: %d message boxes, not 1\n%s" % (boxes, said[-3000:]))
        check("could not start" in said and "thread" in said, "thread refused: not said what failed\n" + said[-3000:])
        check("Unhandled" not in said and not program.sanitizer_reports(), "thread refused:\n" + said[-3000:])
        print("thread refused at start-up: one box, status %d" % status)
    finally:
        program.stop()


def end_by_signal(program, what, status, number=signal.SIGTERM):
    """The signal now: the program must be gone within 2 s, with that status and nothing reported."""
    name = signal.Signals(number).name
    program.process.send_signal(number)
    started = time.monotonic()
    ended = program.wait_exit(2)
    program.check_status(ended, status, "%s with %s open" % (name, what))
    check(not program.sanitizer_reports(), "%s with %s open: %s\n%s" % (
        name, what, program.sanitizer_reports(), program.stderr()[-3000:]))
    print("%s with %s open: gone after %.2f s, status %d" % (name, what, time.monotonic() - started, status))


def signal_while_running(display, config):
    """The About box, a message box (the refused full-screen switch: Xvfb has one display mode)
    and a menu: each is ended first, then the window closes the ordinary way."""
    caption = os.path.basename(BIN)
    for what, keys, shown, number in (("the About box", ("alt+a", "a"), "About", signal.SIGTERM),
                                      ("a message box", ("alt+Return",), caption, signal.SIGTERM),
                                      ("a menu", ("alt+r",), None, signal.SIGHUP)):
        program = Program(display, "exit-signal-" + what.split()[-1].lower(), config)
        try:
            window = program.main_window()
            program.wait_frames(5)
            display.keys(window, *keys)
            if shown is not None:
                wait_for(lambda: program.windows(shown), 10, what)
            time.sleep(0.3)
            end_by_signal(program, what, 0, number)
        finally:
            program.stop()


def signal_during_start_up(display, config):
    """A box shown while the program starts: the audio's ends the program with 128 + the
    signal's number (start-up was cut short); the second copy's with 0, as any refused second
    copy, whichever of the session's signals ends it."""
    conf = os.path.join(display.tmp, "no-driver.conf")
    with open(conf, "w") as f:
        f.write("[general]\ndrivers=no-such-driver\n")
    no_audio = Program(display, "exit-signal-no-audio", config, env={"ALSOFT_CONF": conf, "ALSOFT_DRIVERS": ""})
    try:
        wait_for(lambda: no_audio.windows(os.path.basename(BIN)), 30, "the audio's box")
        end_by_signal(no_audio, "the audio's box", 128 + signal.SIGINT, signal.SIGINT)
    finally:
        no_audio.stop()

    first = Program(display, "exit-signal-first", config)
    try:
        first.main_window()
        first.wait_frames(5)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            second = Program(display, "exit-signal-second-" + signal.Signals(number).name, config)
            try:
                wait_for(lambda: second.windows(os.path.basename(BIN)), 30, "the second copy's box")
                end_by_signal(second, "the second copy's box", 0, number)
            finally:
                second.stop()
        check(first.process.poll() is None, "the first copy ended with the second")
    finally:
        first.stop()


def main():
    display = Display()
    try:
        for case in (normal_exit, second_instance, audio_start_up_failure, thread_refused_at_start_up, signal_while_running,
                     signal_during_start_up):
            config = os.path.join(display.tmp, case.__name__)
            os.makedirs(config)
            case(display, config)
    finally:
        display.close()
    return 0


if __name__ == "__main__":
    run_script(main)
