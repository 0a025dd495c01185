#!/usr/bin/env python3
"""The source tree keeps the dependency rule, and the check names each line that breaks it."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rule  # noqa: E402

SOURCE_DIR = os.environ.get("PALMCREST_SOURCE_DIR",
                            os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# A small tree with every layer and a header in each, the files one of them includes.
HEADERS = ("platform/types.h", "render/vector.h", "audio/soundscape.h", "audio/tonalink/tonalink.h",
           "audio/tonalink_openal/install.h", "audio/tonalink_fake/fake_platform.h", "scene/scene.h",
           "app/main_win.h", "tests/lib/helper.h")


class IncludeRuleTest(unittest.TestCase):
    def check_tree(self, source, lines):
        with tempfile.TemporaryDirectory() as root:
            for header in HEADERS:
                os.makedirs(os.path.join(root, os.path.dirname(header)), exist_ok=True)
                open(os.path.join(root, header), "w").close()
            os.makedirs(os.path.join(root, os.path.dirname(source)), exist_ok=True)
            with open(os.path.join(root, source), "w") as file:
                file.write("\n".join(lines) + "\n")
            return include_rule.check(root)

    def test_the_source_tree_keeps_the_rule(self):
        self.assertEqual(include_rule.check(os.path.abspath(SOURCE_DIR)), [])

    def test_a_downward_or_sideways_include_is_allowed(self):
        allowed = [
            ("render/opengl.cpp", '#include "platform/types.h"'),
            ("audio/tonalink/loader.cpp", '#include "platform/types.h"'),
            ("audio/tonalink_openal/device.cpp", '#include "audio/tonalink/tonalink.h"'),
            ("audio/soundscape.cpp", '#include "audio/tonalink/tonalink.h"'),
            ("scene/camera.cpp", '#include "audio/soundscape.h"'),
            ("scene/camera.cpp", '#include "render/vector.h"'),
            ("app/main.cpp", '#include "audio/tonalink_openal/install.h"'),
            ("platform/window.cpp", "#include <wx/frame.h>"),
            ("render/opengl.cpp", "#include <GL/gl.h>"),
            ("scene/scene.cpp", '#include "scene.h"'),
            # Each library's headers in the module that links it, and the system's anywhere.
            ("platform/glyphs.cpp", "#include <ft2build.h>"),
            ("platform/glyphs.cpp", "#include <fontconfig/fontconfig.h>"),
            ("platform/input.cpp", "#include <gdk/gdkx.h>"),
            ("platform/application.cpp", "#include <glib-unix.h>"),
            ("platform/display_mode.cpp", "#include <X11/extensions/Xrandr.h>"),
            ("platform/gl_binding.cpp", "#include <GL/glx.h>"),
            ("scene/camera.cpp", "#include <GL/glu.h>"),
            ("app/main_win.cpp", "#include <GL/gl.h>"),
            ("audio/tonalink_openal/device.cpp", "#include <AL/alext.h>"),
            ("audio/tonalink_openal/wave_decoder.cpp", "#include <sndfile.h>"),
            ("audio/tonalink_openal/midi_synth.cpp", "#include <fluidsynth.h>"),
            ("audio/tonalink_openal/server_stream.cpp", "#include <pulse/pulseaudio.h>"),
            ("audio/tonalink_openal/install.cpp", "#include <dlfcn.h>"),
            ("audio/tonalink/loader.cpp", "#include <cstdio>"),
            ("platform/shell.cpp", "#include <sys/wait.h>"),
            ("audio/tonalink_openal/device.cpp", '#include "AL/al.h"'),
            # A header that the build writes is none of a library's.
            ("scene/scene.cpp", '#include "resource_ids.h"'),
        ]
        for source, line in allowed:
            with self.subTest(source=source, line=line):
                self.assertEqual(self.check_tree(source, ["// one", line]), [])

    def test_each_upward_include_is_named_with_its_line(self):
        refused = [
            ("platform/window.cpp", '#include "render/vector.h"'),
            ("platform/window.cpp", '#include "audio/tonalink/tonalink.h"'),
            ("platform/window.cpp", '#include "../scene/scene.h"'),
            ("render/opengl.cpp", '#include "scene/scene.h"'),
            ("render/opengl.cpp", '#include "audio/soundscape.h"'),
            ("render/opengl.cpp", '#include "app/main_win.h"'),
            ("scene/scene.cpp", '#include "app/main_win.h"'),
            ("audio/soundscape.cpp", ' #  include "app/main_win.h"'),
            ("audio/soundscape.cpp", '#include "scene/scene.h"'),
            ("audio/tonalink/loader.cpp", '#include "audio/tonalink_openal/install.h"'),
            ("audio/tonalink/loader.cpp", '#include "../tonalink_fake/fake_platform.h"'),
            ("platform/input.h", '#include "app/main_win.h"'),
            ("scene/scene.cpp", "#include <wx/frame.h>"),
            ("render/opengl.cpp", "#include <X11/Xlib.h>"),
            # A library's headers outside the modules that link it.
            ("render/opengl.cpp", "#include <AL/al.h>"),
            ("scene/scene.cpp", "#include <AL/alc.h>"),
            ("audio/soundscape.cpp", "#include <AL/al.h>"),
            ("audio/tonalink/loader.cpp", "#include <sndfile.h>"),
            ("audio/tonalink/loader.cpp", "#include <fluidsynth.h>"),
            ("audio/tonalink_fake/fake_platform.cpp", "#include <AL/al.h>"),
            ("platform/window.cpp", "#include <pulse/pulseaudio.h>"),
            ("audio/tonalink_openal/device.cpp", "#include <wx/log.h>"),
            ("audio/tonalink_openal/device.cpp", "#include <GL/gl.h>"),
            ("render/opengl.cpp", "#include <gtk/gtk.h>"),
            ("render/opengl.cpp", "#include <ft2build.h>"),
            ("scene/scene.cpp", "#include <fontconfig/fontconfig.h>"),
            ("scene/scene.cpp", "#include <glib.h>"),
            ("app/main_win.cpp", "#include <GL/glu.h>"),
            ("app/main_win.cpp", "#include <GL/glx.h>"),
            ("render/opengl.cpp", '#include "AL/al.h"'),
            # A header of a library that no module links.
            ("platform/window.cpp", "#include <zlib.h>"),
            ("audio/tonalink_openal/device.cpp", "#include <SDL2/SDL.h>"),
        ]
        for source, line in refused:
            with self.subTest(source=source, line=line):
                problems = self.check_tree(source, ["// one", line])
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(f"{source}:2: {line.strip()}"), problems[0])

    def test_each_module_links_the_libraries_whose_headers_it_may_include(self):
        self.assertEqual(include_rule.check_links(os.path.abspath(SOURCE_DIR)), [])
        with tempfile.TemporaryDirectory() as root:
            module_lines = {
                "platform": "palmcrest_module(pc_platform LIBS palmcrest_wx PkgConfig::GTK3 X11::X11\n"
                            "  X11::Xrandr OpenGL::GL OpenGL::GLU OpenGL::GLX Freetype::Freetype\n"
                            "  Fontconfig::Fontconfig Threads::Threads)  # a comment (LIBS)",
                "render": "palmcrest_module(pc_render USES pc_platform LIBS OpenGL::GL)",
                "audio": "palmcrest_module(pc_audio USES tonalink pc_platform LIBS PkgConfig::OPENAL)",
                "scene": "palmcrest_module(pc_scene USES pc_render pc_platform LIBS OpenGL::GL OpenGL::GLU)",
            }
            for folder, line in module_lines.items():
                os.makedirs(os.path.join(root, folder))
                with open(os.path.join(root, folder, "CMakeLists.txt"), "w") as file:
                    file.write(line + "\n")
            problems = include_rule.check_links(root)
        self.assertEqual([problem.split(":")[0] for problem in problems],
                         ["audio/CMakeLists.txt", "render/CMakeLists.txt"], problems)

    def test_tests_and_tools_are_not_read(self):
        self.assertEqual(self.check_tree("tests/lib/helper.cpp", ['#include "app/main_win.h"']), [])


if __name__ == "__main__":
    unittest.main()
