"""The real program on an Xvfb display of its own, for the hardening window tests: frames
counted by the soak shim (pacing kept), standard error kept, and the sanitizers' reports
looked for in it."""

import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xdisplay import TIMEOUT_SCALE, TestFailure, XDisplay, check, run_script, wait_for  # noqa: E402,F401
from xsession import ProgramRun  # noqa: E402

BIN = os.environ["PALMCREST_BIN"]
SHIM = os.environ["PALMCREST_SOAK_SHIM"]
SOURCE = os.environ.get("PALMCREST_SOURCE_DIR", "")
ARTIFACTS = os.path.join(os.environ.get("PALMCREST_ARTIFACTS", tempfile.gettempdir()), "hardening")
SANITIZER_SIGNS = ("LeakSanitizer", "AddressSanitizer", "runtime error:", "terminate called")


Failure = TestFailure


class Display(XDisplay):
    def __init__(self):
        super().__init__(prefix="palmcrest-hardening-")


class Program(ProgramRun):
    """One run of the program; preload adds libraries before the frame-counting shim, limits
    sets resource limits in it ({resource.RLIMIT_AS: (soft, hard), ...})."""

    MAIN_WINDOW_TIMEOUT = 60
    EXIT_TIMEOUT = 60

    def __init__(self, display, name, config, env=None, preload=(), limits=None):
        super().__init__(display)
        self.display = display
        self.dir = os.path.join(ARTIFACTS, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.log = os.path.join(self.dir, "frames.log")
        self.err_path = os.path.join(self.dir, "stderr.txt")
        run_env = dict(display.env, XDG_CONFIG_HOME=config, XDG_RUNTIME_DIR=display.tmp, ALSOFT_DRIVERS="null",
                       LD_PRELOAD=":".join(list(preload) + [SHIM]), PALMCREST_SOAK_LOG=self.log,
                       PALMCREST_SOAK_LOG_EVERY="5", PALMCREST_SOAK_UNPACED="0")
        # Preloading before a sanitizer's own runtime is fine here; the sanitizer would refuse.
        run_env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""),
                                                         "verify_asan_link_order=0"]))
        if SOURCE and "LSAN_OPTIONS" not in os.environ:
            run_env["LSAN_OPTIONS"] = "suppressions=%s/tools/lsan.supp:print_suppressions=0" % SOURCE
        run_env.update(env or {})
        run_env = dict((k, v) for k, v in run_env.items() if v is not None)  # None: not set at all
        self.err = open(self.err_path, "w")
        set_limits = None
        if limits:
            def set_limits():
                for which, value in limits.items():
                    resource.setrlimit(which, value)
        self.process = subprocess.Popen([BIN], env=run_env, stdout=self.err, stderr=self.err, preexec_fn=set_limits)

    def frames(self):
        try:
            with open(self.log) as f:
                return max([int(line.split()[1]) for line in f if line.startswith("frame ")] or [0])
        except FileNotFoundError:
            return 0

    def wait_frames(self, count, timeout=30):
        base = self.frames()
        wait_for(lambda: self.frames() >= base + count, timeout, "%d more frames" % count)

    def thread_seconds(self, name):
        """Processor time (user and system) spent so far by the program's threads of that name."""
        ticks = 0
        task = "/proc/%d/task" % self.process.pid
        for tid in os.listdir(task):
            try:
                with open(os.path.join(task, tid, "comm")) as f:
                    if f.read().strip() != name:
                        continue
                with open(os.path.join(task, tid, "stat")) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                ticks += int(fields[11]) + int(fields[12])  # utime, stime
            except (FileNotFoundError, ProcessLookupError):
                pass
        return ticks / os.sysconf("SC_CLK_TCK")

    def thread_names(self):
        names = []
        task = "/proc/%d/task" % self.process.pid
        for tid in os.listdir(task):
            try:
                with open(os.path.join(task, tid, "comm")) as f:
                    names.append(f.read().strip())
            except (FileNotFoundError, ProcessLookupError):
                pass
        return names

    def thread_share(self, name, seconds):
        """The share of one core that the program's threads of that name take over the next seconds."""
        before = self.thread_seconds(name)
        start = time.monotonic()
        time.sleep(seconds)
        return (self.thread_seconds(name) - before) / (time.monotonic() - start)

    def dismiss_boxes(self, timeout=60):
        """Presses OK on each message box until the program ends; the boxes' count."""
        caption = os.path.basename(BIN)
        seen = set()
        deadline = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            for box in self.windows(caption):
                seen.add(box)
                self.display.keys(box, "Return")
            time.sleep(0.2)
        return len(seen)

    def sanitizer_reports(self):
        text = self.stderr()
        return [sign for sign in SANITIZER_SIGNS if sign in text]

    def escape_cleanly(self, window, what=""):
        """Esc in the main window: the program ends with status 0 and no sanitizer report."""
        prefix = what + ": " if what else ""
        self.display.keys(window, "Escape")
        status = self.wait_exit()
        self.check_status(status, 0, "%sEsc" % prefix)
        check(not self.sanitizer_reports(), "%s%s\n%s" % (prefix, self.sanitizer_reports(), self.stderr()[-3000:]))
