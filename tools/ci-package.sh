#!/usr/bin/env bash
# Builds the Debian package of the viewer in a Release build and checks it: lintian (pedantic,
# with information tags: no error, no warning, no hardening tag), hardening-check on the
# packaged program, AppStream (pedantic), the desktop entry, the manual page, the package's
# contents; builds it a second time in another folder and compares the two byte for byte;
# installs it with apt so that its computed dependencies really resolve, runs the installed
# /usr/games/palmcrest under Xvfb until its window shows the scene, closes it with Esc
# (debian/tests/window, the Debian package's autopkgtest), and removes the package again,
# leaving no file of it behind.
#
#   bash tools/ci-package.sh [BUILD_DIR]
#
# BUILD_DIR (default build-package) is configured as a Release build of the program alone when
# it holds no build yet; an existing one is reused and must be a Release build. Only the
# program is built, never the tests. Installs and removes through sudo unless run as root;
# needs the packages of tools/debian-packages.txt and tools/debian-packages-tests.txt. Fails
# when the package is installed already.
set -euo pipefail
# cpack gives the package's three archive members the umask's permissions: Debian's umask, so
# that two builds compare equal (and the package looks like any other).
umask 022

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$source_dir/build-package}")
started=$SECONDS
stage_started=$SECONDS
stage() {
  echo "ci-package: $1 ($((SECONDS - stage_started)) s)"
  stage_started=$SECONDS
}
fail() {
  echo "ci-package: FAILED: $*" >&2
  exit 1
}

as_root=()
if [[ $(id -u) != 0 ]]; then as_root=(sudo); fi
work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y palmcrest >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if dpkg-query -W -f '${Status}' palmcrest 2>/dev/null | grep -q installed; then
  fail "palmcrest is installed already; remove it first (apt-get purge palmcrest)"
fi

# --- Build: the program alone, in Release; cpack then only installs what is built.
configure() {  # configure <build dir>
  cmake -S "$source_dir" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPALMCREST_TESTS=OFF -DPALMCREST_BENCH=OFF >/dev/null
}
# package <build dir>: builds the program and makes the package there; prints the package's path.
package() {
  cmake -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$1" >/dev/null
  cmake --build "$1" --target palmcrest >&2
  rm -f "$1"/palmcrest_*.deb
  (cd "$1" && cpack -G DEB >/dev/null)
  local made="$1/palmcrest_${version}_${arch}.deb"
  [[ -f $made ]] || fail "cpack made no $(basename "$made") in $1"
  echo "$made"
}
if [[ ! -f $build_dir/CMakeCache.txt ]]; then configure "$build_dir"; fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[[ $build_type == Release ]] || fail "$build_dir is a $build_type build; the package is made from a Release build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$(package "$build_dir")
dpkg-deb --info "$deb"
stage "built the program, made $(basename "$deb")"

# --- Checks of the package as it stands.
# Pedantic and information tags shown; an error, a warning or any hardening tag fails.
lintian --allow-root --fail-on none --pedantic --display-info "$deb" | tee "$work/lintian.txt" || fail "lintian did not run"
if grep -E '^(E|W): |hardening' "$work/lintian.txt"; then fail "lintian reports the tags above"; fi
stage "lintian"

tree=$work/tree
dpkg-deb -x "$deb" "$tree"
# Debian's hardening of the packaged program. Control-flow protection is not asked for: Debian
# 12's own C start files lack it, so that no program linked on Debian 12 has it.
hardening-check --nocfprotection "$tree/usr/games/palmcrest" || fail "hardening-check rejects the program"
entry=$tree/usr/share/applications/org.example.palmcrest.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
# The package's entry starts the program by name (Exec=palmcrest), through PATH: it is the
# source's entry as it stands, whatever path `cmake --install` writes into its own.
cmp "$entry" "$source_dir/resources/desktop/org.example.palmcrest.desktop" ||
  fail "the package's desktop entry is not the source's: $(grep '^Exec=' "$entry")"
appstreamcli validate --pedantic --no-net "$tree/usr/share/metainfo/org.example.palmcrest.metainfo.xml" ||
  fail "appstreamcli rejects the metadata"
appstreamcli validate-tree --pedantic --no-net "$tree" || fail "appstreamcli rejects the install tree"
zcat "$tree/usr/share/man/man6/palmcrest.6.gz" >"$work/palmcrest.6"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/palmcrest.6" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns about the manual page: $warnings"

# Only the program, its desktop entry and icons, the manual, the metadata and the documents.
expected="./usr/games/palmcrest
./usr/share/applications/org.example.palmcrest.desktop
./usr/share/doc/palmcrest/changelog.gz
./usr/share/doc/palmcrest/copyright
$(for size in 16 22 24 32 36 48 64 72 96 128 192 256 512; do echo "./usr/share/icons/hicolor/${size}x${size}/apps/palmcrest.png"; done)
./usr/share/icons/hicolor/scalable/apps/palmcrest.svg
./usr/share/man/man6/palmcrest.6.gz
./usr/share/metainfo/org.example.palmcrest.metainfo.xml"
contents=$(cd "$tree" && find . ! -type d | LC_ALL=C sort)
expected=$(LC_ALL=C sort <<<"$expected")
[[ $contents == "$expected" ]] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$contents") || true)"
dpkg-deb --field "$deb" Depends | grep -q libwxgtk || fail "Depends was not computed from the program's libraries"
stage "checked the metadata, the manual and the contents"

# --- Reproducible: the same commit built again in another folder, later, gives the same bytes
# (the files and archives carry the last commit's time, never the build's).
again=$work/again
configure "$again"
deb_again=$(package "$again")
cmp "$deb" "$deb_again" || fail "a second build of the same source made another package:
$(diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$deb_again") || true)"
rm -rf "$again"
stage "a second build gives the same package, byte for byte"

# --- Install with apt, so that every computed dependency must resolve.
installed=1
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt-install.log" 2>&1 ||
  { cat "$work/apt-install.log"; fail "apt-get could not install the package"; }
dpkg -L palmcrest | sort >"$build_dir/palmcrest.dpkg-L.txt"
[[ $(/usr/games/palmcrest --version) == "palmcrest $version" ]] || fail "the installed program is not version $version"
stage "installed (file list in $build_dir/palmcrest.dpkg-L.txt)"

# --- Run the installed program on a private display until its window shows and draws the
# scene; Esc ends it. The Debian package's own autopkgtest does just that.
bash "$source_dir/debian/tests/window" || fail "the installed program failed its window test"
stage "the installed program shows its window and the scene, and Esc closes it with status 0"

# --- Remove it: nothing of the package may be left, apart from folders other packages own.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y palmcrest >"$work/apt-purge.log" 2>&1 ||
  { cat "$work/apt-purge.log"; fail "apt-get could not remove the package"; }
installed=0
left=()
while read -r path; do
  [[ $path != /. ]] || continue
  [[ -e $path || -L $path ]] || continue
  if [[ -d $path && ! -L $path ]] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done <"$build_dir/palmcrest.dpkg-L.txt"
((${#left[@]} == 0)) || fail "left behind after removal: ${left[*]}"
stage "removed, nothing left"
echo "ci-package: PASSED in $((SECONDS - started)) s"
