#!/usr/bin/env bash
# Builds the Debian package of the viewer in a Release build, checks it (lintian, AppStream,
# the desktop entry, the manual page, the package's contents), installs it with apt so that
# its computed dependencies really resolve, runs the installed /usr/bin/palmcrest under Xvfb
# until its window shows, closes it with Esc, and removes the package again, leaving no file
# of it behind.
#
#   bash tools/ci-package.sh [BUILD_DIR]
#
# BUILD_DIR (default build-package) is configured as a Release build of the program alone when
# it holds no build yet; an existing one is reused and must be a Release build. Only the
# program is built, never the tests. Installs and removes through sudo unless run as root;
# needs the packages of tools/debian-packages.txt. Fails when the package is installed already.
set -euo pipefail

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
xvfb_pid=
viewer_pid=
cleanup() {
  [[ -n $viewer_pid ]] && kill -KILL "$viewer_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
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
if [[ ! -f $build_dir/CMakeCache.txt ]]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPALMCREST_TESTS=OFF -DPALMCREST_BENCH=OFF >/dev/null
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
[[ $build_type == Release ]] || fail "$build_dir is a $build_type build; the package is made from a Release build"
cmake -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "$build_dir" >/dev/null
cmake --build "$build_dir" --target palmcrest
stage "built the program"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$build_dir/palmcrest_${version}_${arch}.deb
rm -f "$build_dir"/palmcrest_*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
[[ -f $deb ]] || fail "cpack made no $(basename "$deb")"
dpkg-deb --info "$deb"
stage "made $(basename "$deb")"

# --- Checks of the package as it stands.
lintian --allow-root --fail-on error --display-info "$deb" || fail "lintian reports an error"
stage "lintian"

tree=$work/tree
dpkg-deb -x "$deb" "$tree"
entry=$tree/usr/share/applications/org.example.palmcrest.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
appstreamcli validate --no-net "$tree/usr/share/metainfo/org.example.palmcrest.metainfo.xml" ||
  fail "appstreamcli rejects the metadata"
appstreamcli validate-tree --no-net "$tree" || fail "appstreamcli rejects the install tree"
zcat "$tree/usr/share/man/man6/palmcrest.6.gz" >"$work/palmcrest.6"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$work/palmcrest.6" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "man warns about the manual page: $warnings"

# Only the program, its desktop entry and icons, the manual, the metadata and the documents.
expected="./usr/bin/palmcrest
./usr/games/palmcrest
./usr/share/applications/org.example.palmcrest.desktop
./usr/share/doc/palmcrest/changelog.gz
./usr/share/doc/palmcrest/copyright
./usr/share/icons/hicolor/256x256/apps/palmcrest.png
./usr/share/icons/hicolor/48x48/apps/palmcrest.png
./usr/share/man/man6/palmcrest.6.gz
./usr/share/metainfo/org.example.palmcrest.metainfo.xml"
contents=$(cd "$tree" && find . ! -type d | sort)
[[ $contents == "$expected" ]] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$contents") || true)"
dpkg-deb --field "$deb" Depends | grep -q libwxgtk || fail "Depends was not computed from the program's libraries"
stage "checked the metadata, the manual and the contents"

# --- Install with apt, so that every computed dependency must resolve.
installed=1
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt-install.log" 2>&1 ||
  { cat "$work/apt-install.log"; fail "apt-get could not install the package"; }
dpkg -L palmcrest | sort >"$build_dir/palmcrest.dpkg-L.txt"
for command in /usr/bin/palmcrest /usr/games/palmcrest; do
  [[ $($command --version) == "palmcrest $version" ]] || fail "the installed $command is not version $version"
done
stage "installed (file list in $build_dir/palmcrest.dpkg-L.txt)"

# --- Run the installed program on a private display until its window shows; Esc ends it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
for _ in $(seq 100); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
ALSOFT_DRIVERS=null LP_NUM_THREADS=2 XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime \
  /usr/bin/palmcrest >"$work/viewer.log" 2>&1 &
viewer_pid=$!
window=
for _ in $(seq 300); do
  kill -0 "$viewer_pid" 2>/dev/null || break
  for w in $(xdotool search --all --onlyvisible --pid "$viewer_pid" --name '^Palmcrest$' 2>/dev/null); do
    # xdotool matches names regardless of case; a message box would be "palmcrest".
    if xprop -id "$w" WM_NAME | grep -q '= "Palmcrest"$'; then window=$w; fi
  done
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { cat "$work/viewer.log"; fail "the installed program showed no window"; }
stage "the installed program shows its window"
xdotool windowfocus --sync "$window"
sleep 0.1
xdotool key Escape
status=
for _ in $(seq 200); do
  if ! kill -0 "$viewer_pid" 2>/dev/null; then
    status=0
    wait "$viewer_pid" || status=$?
    break
  fi
  sleep 0.1
done
[[ -n $status ]] || fail "the program did not end after Esc"
viewer_pid=
[[ $status == 0 ]] || { cat "$work/viewer.log"; fail "the program ended with status $status after Esc"; }
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
stage "Esc closed it with status 0"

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
