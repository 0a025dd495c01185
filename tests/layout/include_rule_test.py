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
        ]
        for source, line in refused:
            with self.subTest(source=source, line=line):
                problems = self.check_tree(source, ["// one", line])
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(f"{source}:2: {line.strip()}"), problems[0])

    def test_tests_and_tools_are_not_read(self):
        self.assertEqual(self.check_tree("tests/lib/helper.cpp", ['#include "app/main_win.h"']), [])


if __name__ == "__main__":
    unittest.main()
