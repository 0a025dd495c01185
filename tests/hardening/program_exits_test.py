#!/usr/bin/env python3
"""Every way the program ends: Esc after running, a second start that finds the first, a
start-up whose audio cannot start. Each ends as it should, and (in the sanitizer build) with
no leak or other report of the sanitizers on standard error."""

import os
import sys

from program_session import Display, Failure, Program, check


def normal_exit(display, config):
    program = Program(display, "exit-normal", config)
    try:
        window = program.main_window()
        program.wait_frames(20)
        display.keys(window, "Escape")
        status = program.wait_exit()
        check(status == 0, "Esc: status %d" % status)
        check(not program.sanitizer_reports(), "Esc: %s\n%s" % (program.sanitizer_reports(), program.stderr()[-3000:]))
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
        check(status == 0, "second start: status %d" % status)
        check(not second.sanitizer_reports(), "second start: %s\n%s" % (second.sanitizer_reports(),
                                                                        second.stderr()[-3000:]))
        first.wait_frames(10)
        display.keys(window, "Escape")
        check(first.wait_exit() == 0, "first copy: not status 0 after Esc")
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


def main():
    display = Display()
    try:
        for case in (normal_exit, second_instance, audio_start_up_failure):
            config = os.path.join(display.tmp, case.__name__)
            os.makedirs(config)
            case(display, config)
    finally:
        display.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL: %s" % failure)
        sys.exit(1)
