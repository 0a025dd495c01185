#!/bin/bash
# Installs the build into a scratch prefix and checks that the desktop finds what it needs:
# the program in bin/, a valid menu entry in share/applications/ that starts it, and its icon
# in the hicolor theme at the sizes the entry's icon name resolves to.
set -euo pipefail

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }

cmake --install "$PALMCREST_BUILD_DIR" --prefix "$prefix" >/dev/null

[[ -x $prefix/bin/palmcrest ]] || fail "no executable bin/palmcrest"
cmp -s "$prefix/bin/palmcrest" "$PALMCREST_BIN" || fail "bin/palmcrest is not the program just built"
ok "the program is bin/palmcrest"

entry=$prefix/share/applications/palmcrest.desktop
[[ -f $entry ]] || fail "no menu entry share/applications/palmcrest.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
ok "the menu entry is valid"

value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
[[ $(value Type) == Application ]] || fail "the entry is not an application"
[[ $(value Name) == Palmcrest ]] || fail "the entry is not named Palmcrest"
[[ -x $prefix/bin/$(value Exec) ]] || fail "Exec=$(value Exec) is not the installed program"
[[ $(value Categories) =~ (^|;)(Game|Graphics)(;|$) ]] || fail "the entry is neither a game nor graphics"
ok "the entry starts the installed program from the Game or Graphics menu"

icon=$(value Icon)
for size in 48 256; do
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
ok "the icon is in the hicolor theme at 48 x 48 and 256 x 256"
echo PASS
