#!/usr/bin/env python3
"""The dependency rule of the source tree, read from the include lines of every source file.

The layers, from the bottom up: platform/ (the system services), then render/ and audio/,
then scene/, and app/ (the program) on top. A file includes its own layer and the layers below:
  - platform/ includes nothing of the rest of the tree;
  - render/ includes nothing of scene/, audio/ or app/; audio/ includes nothing of scene/;
  - nothing under render/, scene/, audio/ or platform/ includes app/;
  - audio/tonalink/ includes nothing of its backends (audio/tonalink_*/);
  - a module includes the headers of the third-party libraries it links and of no other
    (MODULE_LIBRARIES; the module's palmcrest_module() line names the same libraries): only
    platform/ includes the toolkit's, GTK's, X11's, FreeType's and fontconfig's headers, only
    the OpenAL backend those of OpenAL, libsndfile, FluidSynth and libpulse; any other header
    in angle brackets is one of the C++ or C library or of POSIX.
Tests, tools, benchmarks and fuzzers are not layers and are not read.

Usage: include_rule.py [ROOT]   (prints every offending line, and every module whose build links
other libraries than the table says; exit status 1 if there is one)
"""

import os
import re
import sys

LAYERS = ("platform", "render", "audio", "scene", "app")
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

# The third-party libraries by the headers they install: a name ending in "/" is a folder of
# them, one ending in ".h" a header, any other the start of header names ("glib" for glib.h,
# glib-unix.h, glib-object.h).
LIBRARY_HEADERS = {
    "wxWidgets": ("wx/",),
    "GTK": ("gtk/", "gdk/", "gdk-pixbuf/", "glib", "gio/", "gobject/", "cairo", "pango/"),
    "X11": ("X11/",),
    "OpenGL": ("GL/gl.h", "GL/glext.h"),
    "GLU": ("GL/glu.h",),
    "GLX": ("GL/glx.h", "GL/glxext.h"),
    "FreeType": ("ft2build.h", "freetype/"),
    "fontconfig": ("fontconfig/",),
    "OpenAL": ("AL/",),
    "libsndfile": ("sndfile.h", "sndfile.hh"),
    "FluidSynth": ("fluidsynth.h", "fluidsynth/"),
    "libpulse": ("pulse/",),
}

# The libraries each module links, by the CMake targets of its palmcrest_module() line.
MODULE_LIBRARIES = {
    "platform": {"wxWidgets": "palmcrest_wx", "GTK": "PkgConfig::GTK3", "X11": "X11::X11 X11::Xrandr",
                 "OpenGL": "OpenGL::GL", "GLU": "OpenGL::GLU", "GLX": "OpenGL::GLX",
                 "FreeType": "Freetype::Freetype", "fontconfig": "Fontconfig::Fontconfig"},
    "render": {"OpenGL": "OpenGL::GL", "GLU": "OpenGL::GLU"},
    "audio": {},
    "audio/tonalink": {},
    "audio/tonalink_openal": {"OpenAL": "PkgConfig::OPENAL", "libsndfile": "PkgConfig::SNDFILE",
                              "FluidSynth": "PkgConfig::FLUIDSYNTH", "libpulse": "PkgConfig::PULSE"},
    "scene": {"OpenGL": "OpenGL::GL", "GLU": "OpenGL::GLU"},
    "app": {"OpenGL": "OpenGL::GL"},
}
# Libraries linked for what they do, with no header of their own to include.
HEADERLESS_TARGETS = ("Threads::Threads",)

# The C and POSIX headers (the C++ library's have no suffix), and the C library's own
# execinfo.h (backtraces).
SYSTEM_HEADERS = frozenset("""
    assert.h complex.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h
    setjmp.h signal.h stdarg.h stdatomic.h stdbool.h stddef.h stdint.h stdio.h stdlib.h
    string.h time.h uchar.h wchar.h wctype.h
    aio.h arpa/inet.h dirent.h dlfcn.h endian.h fcntl.h fnmatch.h ftw.h glob.h grp.h iconv.h
    langinfo.h libgen.h malloc.h net/if.h netdb.h netinet/in.h netinet/tcp.h poll.h pthread.h
    pwd.h regex.h sched.h semaphore.h spawn.h strings.h syslog.h termios.h unistd.h utime.h
    wordexp.h
    execinfo.h""".split())
SYSTEM_FOLDERS = ("sys/", "linux/")


def top(path):
    return path.split("/", 1)[0]


def module(path):
    """The module (a key of MODULE_LIBRARIES) that the file `path` belongs to."""
    parts = path.split("/")
    if parts[0] == "audio" and len(parts) > 2 and "/".join(parts[:2]) in MODULE_LIBRARIES:
        return "/".join(parts[:2])
    return parts[0]


def library_of(name):
    """The third-party library that installs the header `name`, or None."""
    for library, patterns in LIBRARY_HEADERS.items():
        for pattern in patterns:
            if name == pattern if pattern.endswith(".h") else name.startswith(pattern):
                return library
    return None


def header_violation(source, name):
    """Why the file `source` may not include <name>, or None."""
    here = module(source)
    library = library_of(name)
    if library is None:
        if "." not in name and "/" not in name:
            return None  # the C++ library
        if name in SYSTEM_HEADERS or name.startswith(SYSTEM_FOLDERS):
            return None
        return f"{here}/ links no library that installs <{name}>"
    if library not in MODULE_LIBRARIES.get(here, {}):
        return f"{here}/ does not link {library}"
    return None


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
                            reason = header_violation(source, name)
                        else:
                            target = resolve(root, source, name, folders)
                            if target:
                                reason = violation(source, target)
                            elif library_of(name):
                                # A library's header in quotes is found on the same paths.
                                reason = header_violation(source, name)
                        if reason:
                            problems.append(f"{source}:{number}: {line.strip()}  ({reason})")
    return problems


MODULE_CALL = re.compile(r"palmcrest_module\(([^)]*)\)")


def linked_targets(root, key):
    """The targets the LIBS of the module `key`'s palmcrest_module() line names, or None."""
    try:
        with open(os.path.join(root, key, "CMakeLists.txt"), encoding="utf-8") as text:
            call = MODULE_CALL.search(re.sub(r"#.*", "", text.read()))
    except FileNotFoundError:
        return None
    if not call:
        return None
    targets, listing = set(), False
    for word in call.group(1).split()[1:]:
        if word in ("USES", "LIBS"):
            listing = word == "LIBS"
        elif listing and word not in HEADERLESS_TARGETS:
            targets.add(word)
    return targets


def check_links(root):
    """Each module whose palmcrest_module() line links other libraries than MODULE_LIBRARIES says."""
    problems = []
    for key, libraries in sorted(MODULE_LIBRARIES.items()):
        targets = linked_targets(root, key)
        if targets is None:
            continue
        expected = {target for entry in libraries.values() for target in entry.split()}
        if targets != expected:
            problems.append(f"{key}/CMakeLists.txt: LIBS {' '.join(sorted(targets)) or '(none)'}, "
                            f"but the headers it may include are those of {' '.join(sorted(expected)) or '(none)'}")
    return problems


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    problems = check(os.path.abspath(root)) + check_links(os.path.abspath(root))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
