#!/usr/bin/env python3
"""The dependency rule of the source tree, read from the include lines of every source file.

The layers, from the bottom up: platform/ (the system services), then render/ and audio/,
then scene/, and app/ (the program) on top. A file includes its own layer and the layers below:
  - platform/ includes nothing of the rest of the tree;
  - render/ includes nothing of scene/, audio/ or app/; audio/ includes nothing of scene/;
  - nothing under render/, scene/, audio/ or platform/ includes app/;
  - audio/tonalink/ includes nothing of its backends (audio/tonalink_*/);
  - only platform/ includes a header of the toolkit or of X11.
Tests, tools, benchmarks and fuzzers are not layers and are not read.

Usage: include_rule.py [ROOT]   (prints every offending line; exit status 1 if there is one)
"""

import os
import re
import sys

LAYERS = ("platform", "render", "audio", "scene", "app")
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
SYSTEM_LAYER_HEADERS = ("wx/", "X11/", "gtk/", "gdk/", "glib", "GL/glx")


def top(path):
    return path.split("/", 1)[0]


def is_backend_of_tonalink(path):
    return path.startswith("audio/tonalink_")


def violation(source, target):
    """Why the file `source` may not include `target` (both relative to the root), or None."""
    here = top(source)
    there = top(target)
    if here == "platform" and there != "platform":
        return "platform/ includes nothing of the rest"
    if there == "app" and here != "app":
        return f"{here}/ includes nothing of app/"
    if here == "render" and there in ("scene", "audio"):
        return f"render/ includes nothing of {there}/"
    if here == "audio" and there == "scene":
        return "audio/ includes nothing of scene/"
    if source.startswith("audio/tonalink/") and is_backend_of_tonalink(target):
        return "audio/tonalink/ includes nothing of its backends"
    return None


def resolve(root, source, name, folders):
    """The include `name` of `source` as a path from the root, or None when it is not ours."""
    beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
    if os.path.exists(os.path.join(root, beside)) and not beside.startswith(".."):
        return beside.replace(os.sep, "/")
    name = os.path.normpath(name).replace(os.sep, "/")
    if top(name) in folders:
        return name
    return None


def check(root):
    """Every offending include line under `root`, as 'path:line: text  (reason)'."""
    folders = {entry for entry in os.listdir(root) if os.path.isdir(os.path.join(root, entry))}
    problems = []
    for layer in LAYERS:
        for directory, subdirs, files in os.walk(os.path.join(root, layer)):
            subdirs.sort()
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, file)
                source = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        bracket, name = match.groups()
                        reason = None
                        if bracket == "<":
                            if layer != "platform" and name.startswith(SYSTEM_LAYER_HEADERS):
                                reason = "only platform/ includes the toolkit's or X11's headers"
                        else:
                            target = resolve(root, source, name, folders)
                            if target:
                                reason = violation(source, target)
                        if reason:
                            problems.append(f"{source}:{number}: {line.strip()}  ({reason})")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
