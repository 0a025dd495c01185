#!/bin/bash
# Installs the build into a scratch prefix and checks that the desktop finds what it needs:
# the program in bin/, a valid menu entry in share/applications/ that starts it by its path, its icon
# in the hicolor theme at the sizes the entry's icon name resolves to, the AppStream metadata
# that names the entry, and the manual page.
set -euo pipefail

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

cmake --install "$PALMCREST_BUILD_DIR" --prefix "$prefix" >/dev/null

# bin/, unless the build names another folder (the Debian build's games/).
bin=${PALMCREST_INSTALL_BINDIR:-bin}
[[ -x $prefix/$bin/palmcrest ]] || fail "no executable $bin/palmcrest"
cmp -s "$prefix/$bin/palmcrest" "$PALMCREST_BIN" || fail "$bin/palmcrest is not the program just built"
ok "the program is $bin/palmcrest"

id=org.example.palmcrest
entry=$prefix/share/applications/$id.desktop
[[ -f $entry ]] || fail "no menu entry share/applications/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
ok "the menu entry is valid"

value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[[ $(value Type) == Application ]] || fail "the entry is not an application"
[[ $(value Name) == Palmcrest ]] || fail "the entry is not named Palmcrest"
# Exec= names the installed program by its path: the entry starts it whatever PATH holds.
[[ $(value Exec) == "$prefix/$bin/palmcrest" ]] || fail "Exec=$(value Exec) is not $prefix/$bin/palmcrest"
[[ $(value Categories) =~ (^|;)(Game|Graphics)(;|$) ]] || fail "the entry is neither a game nor graphics"
ok "the entry starts the installed program from the Game or Graphics menu"

# A prefix with characters the desktop reserves: Exec= quotes and escapes the path, and the
# entry, read as the desktop reads it, starts the program with a PATH that does not hold it.
odd="$prefix/odd dir/it's \$HOME, 100% \"real\""
cmake --install "$PALMCREST_BUILD_DIR" --prefix "$odd" >/dev/null
odd_entry=$odd/share/applications/$id.desktop
desktop-file-validate "$odd_entry" || fail "desktop-file-validate rejects the entry under '$odd'"
started=$(python3 - "$odd_entry" <<'PY'
import os, re, subprocess, sys
# As the desktop reads Exec=: the string value's escapes, the field codes' %%, then the
# arguments, split at spaces outside double quotes, where \", \`, \$ and \\ stand for the
# character.
line = next(l for l in open(sys.argv[1]).read().splitlines() if l.startswith("Exec="))[5:]
line = re.sub(r"\\(.)", lambda m: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(m[1], m[1]), line)
line = line.replace("%%", "%")
argv, word, quoted, i = [], None, False, 0
while i < len(line):
    c = line[i]
    if quoted and c == "\\" and line[i + 1:i + 2] in ('"', "`", "$", "\\"):
        word, i = (word or "") + line[i + 1], i + 2
        continue
    if c == '"':
        quoted, word = not quoted, word or ""
    elif c == " " and not quoted:
        if word is not None:
            argv.append(word)
        word = None
    else:
        word = (word or "") + c
    i += 1
if word is not None:
    argv.append(word)
env = dict(os.environ, PATH="/usr/bin:/bin")
print(subprocess.run(argv + ["--version"], env=env, capture_output=True, text=True).stdout.strip())
PY
)
[[ $started == "palmcrest $PALMCREST_VERSION" ]] || fail "the entry under '$odd' does not start the program: '$started'"
ok "under a prefix with spaces, quotes, \$ and %, the entry's Exec= starts the installed program"

icon=$(value Icon)
# Every icon the program embeds, by its size in the file name.
sizes=$(sed -n 's|^ICON  *[0-9][0-9]*  *icons/palmcrest-\([0-9]*\)\.png  *[^ ]*$|\1|p' "$PALMCREST_SOURCE_DIR/resources/ui.manifest" | sort -n)
[[ $(echo $sizes) == "16 22 24 32 36 48 64 72 96 128 192 256 512" ]] || fail "the embedded icons have the sizes $(echo $sizes)"
for size in $sizes; do
  file=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png
  [[ -f $file ]] || fail "no icon $file for Icon=$icon"
  # A PNG's header: the signature, then the IHDR chunk with width and height (big-endian).
  read -r signature width height < <(python3 - "$file" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
print(data[:8] == b"\x89PNG\r\n\x1a\n", *struct.unpack(">II", data[16:24]))
PY
)
  [[ $signature == True && $width == "$size" && $height == "$size" ]] ||
    fail "$file is not a ${size} x ${size} PNG (got $width x $height)"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$icon.svg
python3 - "$svg" <<'PY' || fail "no scalable icon $svg"
import sys, xml.etree.ElementTree as ET
assert ET.parse(sys.argv[1]).getroot().tag == "{http://www.w3.org/2000/svg}svg"
PY
ok "the icon is in the hicolor theme at every size from 16 to 512 and as an SVG"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
[[ -f $metainfo ]] || fail "no AppStream metadata share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli rejects $metainfo"
read -r component launchable release project_license metadata_license < <(python3 - "$metainfo" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.findtext("id"), root.findtext("launchable"), root.find("releases/release").get("version"),
      root.findtext("project_license"), root.findtext("metadata_license"))
PY
)
[[ $component == "$id" && $launchable == "$id.desktop" ]] ||
  fail "the metadata's id '$component' and launchable '$launchable' do not name the entry $id.desktop"
[[ $release == "$PALMCREST_VERSION" ]] || fail "the metadata's release is $release, the project's $PALMCREST_VERSION"
[[ $project_license == MIT && $metadata_license == CC0-1.0 ]] ||
  fail "the metadata's licences are $project_license and $metadata_license, not MIT and CC0-1.0"
ok "the AppStream metadata is valid and names the entry, this version and the licences"

page=$prefix/share/man/man6/palmcrest.6.gz
[[ -f $page ]] || fail "no manual page share/man/man6/palmcrest.6.gz"
# gzip -n: no name and no time stamp in the header (bytes 3 and 4..7), so builds are repeatable.
[[ $(od -An -tx1 -j3 -N5 "$page" | tr -d ' ') == 0000000000 ]] || fail "the manual page's gzip header holds a name or a time"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ="" MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns about the manual page: $warnings"
[[ $(zcat "$page" | sed -n 's/^\.TH .*"Palmcrest \([^"]*\)".*/\1/p') == "$PALMCREST_VERSION" ]] ||
  fail "the manual page does not show version $PALMCREST_VERSION"
# Each entry of a section (an option, a key, a variable, a file) is described once.
twice=$(zcat "$page" | awk '/^\.SH/ { section = $0 } previous ~ /^\.T[PQ]$/ { print section ": " $0 } { previous = $0 }' |
  sort | uniq -d)
[[ -z $twice ]] || fail "the manual page describes these entries twice: $twice"
[[ -f $prefix/share/doc/palmcrest/copyright ]] || fail "no share/doc/palmcrest/copyright"
ok "the manual page is compressed, shows this version, describes each entry once and makes man give no warning; the copyright is there"
echo PASS
