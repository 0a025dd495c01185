"""A fontconfig configuration of a test's own, for a program started with FONTCONFIG_FILE
naming it: the system's fonts, a cache in the test's folder, and one face put first for every
request, so that the desktop's sans serif is that face whatever else is installed. Sizes that
follow the font (dialog units, message boxes) are then the same on every machine."""

import os
import subprocess

TEMPLATE = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>{cache}</cachedir>
  <match target="pattern"><edit name="family" mode="prepend" binding="strong"><string>{face}</string></edit></match>
</fontconfig>
"""


def font_config(folder, face):
    """Writes the configuration into folder; gives its path."""
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "fonts.conf")
    with open(path, "w") as f:
        f.write(TEMPLATE.format(cache=os.path.join(folder, "cache"), face=face))
    return path


def picked_face(config):
    """The family that fontconfig gives for sans serif under the configuration."""
    return subprocess.run(["fc-match", "--format=%{family[0]}", "sans-serif"], capture_output=True, text=True,
                          env=dict(os.environ, FONTCONFIG_FILE=config)).stdout.strip()
