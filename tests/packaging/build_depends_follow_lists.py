#!/usr/bin/env python3
"""The Debian build's Build-Depends follow the package lists.

Every package of tools/debian-packages.txt and tools/debian-packages-tests.txt is in
debian/control's Build-Depends (the tests' own marked <!nocheck>), or named below with the
reason the Debian build does without it; and the Build-Depends name nothing the lists lack. A
package added to a list for a new test so reaches the quick suite of the Debian build too.

    build_depends_follow_lists.py SOURCE_DIR
"""
import pathlib
import re
import sys

# What the Debian build does without, and why.
NOT_AT_BUILD_TIME = {
    "build-essential": "every Debian build has it",
    "file": "cpack's shared-library detection; dh computes the Depends itself",
    "clang": "the fuzzers, which the Debian build does not make",
    "libclang-rt-14-dev": "the fuzzers and the sanitizers",
    "googletest": "the sources of the sanitizer build's own GoogleTest",
    "libbenchmark-dev": "the benchmarks, switched off in the Debian build",
    "valgrind": "the benchmarks' instruction counts",
    "clang-format": "the source format check, a stage of CI alone",
    "gdb": "the soak run, which the quick suite leaves out",
    "sox": "the sound pictures (the sound_images target), drawn by hand",
    "libsox-fmt-all": "the sound pictures (the sound_images target), drawn by hand",
    "lame": "no step of the build: the generators encode through libsndfile",
    "lintian": "the package checks, run on the built package",
    "devscripts": "the package checks (hardening-check)",
    "git": "the CPack package's commit time; the Debian build takes debian/changelog's",
}
# The window-manager matrix (and its Wayland sessions, sway's among them) runs with the other
# window tests of the program, which the Debian build, without the benchmarks' frame probe, does
# not register.
for window_manager in ("xfwm4", "fluxbox", "i3-wm", "mutter", "kwin-x11", "xserver-xorg-core",
                       "xserver-xorg-video-dummy", "sway"):
    NOT_AT_BUILD_TIME[window_manager] = "the window-manager matrix of the window tests"
# What only a Debian build needs.
DEBIAN_BUILD_ONLY = {"debhelper-compat"}


def listed(path):
    names = set()
    for line in path.read_text().splitlines():
        name = line.split("#", 1)[0].strip()
        if name:
            names.add(name)
    return names


def build_depends(control):
    text = control.read_text()
    match = re.search(r"^Build-Depends:(.*?)(?=^[A-Za-z][A-Za-z0-9-]*:)", text, re.S | re.M)
    if not match:
        sys.exit("debian/control has no Build-Depends")
    names = {}
    for line in match.group(1).splitlines():
        if line.lstrip().startswith("#"):
            continue
        for item in line.split(","):
            item = item.strip()
            if not item:
                continue
            name = re.match(r"[a-z0-9][a-z0-9+.-]*", item).group(0)
            names[name] = "<!nocheck>" in item
    return names


def main():
    source = pathlib.Path(sys.argv[1])
    viewer = listed(source / "tools/debian-packages.txt")
    tests = listed(source / "tools/debian-packages-tests.txt") - viewer
    depends = build_depends(source / "debian/control")
    faults = []
    for name in sorted(viewer | tests):
        if name in NOT_AT_BUILD_TIME:
            if name in depends:
                faults.append(f"{name} is a Build-Depends, though left out: {NOT_AT_BUILD_TIME[name]}")
        elif name not in depends:
            faults.append(f"{name} of the package lists is not in debian/control's Build-Depends")
        elif name in tests and not depends[name]:
            faults.append(f"{name} is the tests' alone: mark it <!nocheck> in debian/control")
    for name in sorted(set(depends) - viewer - tests - DEBIAN_BUILD_ONLY):
        faults.append(f"debian/control's Build-Depends name {name}, which no package list has")
    for line in faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
