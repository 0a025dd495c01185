#!/usr/bin/env bash
# Builds the Debian source package of this clone the way Debian would, in a fresh Debian 12
# root, and checks what comes of it:
#   1. the release tarball of HEAD as palmcrest_VERSION.orig.tar.gz, unpacked, with debian/
#      of the same commit added (tools/debian-source.sh --prepare);
#   2. in ROOT, only the Build-Depends installed (apt-get build-dep), then dpkg-buildpackage
#      -us -uc with no network at all (a network namespace of its own);
#   3. lintian --pedantic -I -E on the .changes (source and binary): any tag it still shows
#      fails (the tags it must not show are argued in debian/*lintian-overrides);
#   4. the .deb installed with apt, /usr/games/palmcrest --version;
#   5. the autopkgtest (debian/tests/window: the installed program's window under Xvfb with
#      null sound, its first frame, Esc), run by autopkgtest with the null runner inside ROOT;
#   6. the package purged, and nothing of what it installed left.
# Each step prints its wall time.
#
#   bash tools/ci-debian-source.sh ROOT
#
# Run as root on the host. ROOT is a Debian 12 root (debootstrap --variant=minbase bookworm)
# whose apt sources name a reachable mirror; it is changed (packages installed, /build
# written). The script mounts /proc, /sys and /dev into ROOT itself, in a mount namespace of
# its own, so that no mount outlives it or shows on the host; mounts already there are used
# as they are. The build runs the quick suite (dh_auto_test: every test but the soak run),
# as Debian's builders would: as a user without privileges, with Debian's build flags and the
# assets made by the generators, which CI's other stages do not; it adds about three minutes
# on two cores. PALMCREST_DEBIAN_CHECK=0 builds with DEB_BUILD_OPTIONS=nocheck instead.
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 ROOT" >&2; exit 2; }
[[ $(id -u) == 0 ]] || { echo "ci-debian-source: run as root (it installs into ROOT)" >&2; exit 2; }
root=$(realpath "$1")
[[ -x $root/usr/bin/apt-get ]] || { echo "ci-debian-source: $root is no Debian root" >&2; exit 2; }
if [[ ${PALMCREST_IN_MOUNT_NS:-} != 1 ]]; then
  exec env PALMCREST_IN_MOUNT_NS=1 unshare -m --propagation private "$0" "$@"
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
check=${PALMCREST_DEBIAN_CHECK:-1}

mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
mountpoint -q "$root/sys" || mount --rbind /sys "$root/sys"
mountpoint -q "$root/dev" || mount --rbind /dev "$root/dev"

started=$SECONDS
step_started=$SECONDS
step() {
  echo "ci-debian-source: $1 ($((SECONDS - step_started)) s)"
  step_started=$SECONDS
}
fail() {
  echo "ci-debian-source: FAILED: $*" >&2
  exit 1
}
in_root() {  # in_root COMMAND...: runs it in ROOT with a plain environment
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {
  in_root apt-get -o DPkg::Lock::Timeout=600 -o APT::Install-Recommends=false "$@"
}

# --- 1. The release tarball, and the source tree unpacked from it as Debian would.
build=$root/build
tree=$(bash "$source_dir/tools/debian-source.sh" --prepare "$build")
name=$(basename "$tree")  # palmcrest-VERSION
version=${name#palmcrest-}
debian_version=$(sed -n '1s/^palmcrest (\([^)]*\)).*/\1/p' "$tree/debian/changelog")
[[ $debian_version == "$version"-* ]] || fail "debian/changelog's version $debian_version is not of release $version"
step "release tarball palmcrest_$version.orig.tar.gz"

# --- 2. Only the Build-Depends, then the build with no network.
profiles=()
options="parallel=$(nproc)"
if [[ $check != 1 ]]; then
  profiles=(-P nocheck)
  options="$options nocheck"
fi
apt_in_root update >/dev/null
apt_in_root install -y build-essential >"$build/apt-build-essential.log" 2>&1 ||
  { tail -n 30 "$build/apt-build-essential.log"; fail "build-essential did not install"; }
(cd "$build/$name" && apt_in_root build-dep -y "${profiles[@]}" "/build/$name" >"$build/apt-build-dep.log" 2>&1) ||
  { tail -n 30 "$build/apt-build-dep.log"; fail "apt-get build-dep failed"; }
in_root dpkg-query -W -f '${Package}\n' | wc -l | xargs echo "packages in the root:"
step "Build-Depends installed"

# A build user of its own (the build needs no root: Rules-Requires-Root: no).
in_root sh -c 'id builder >/dev/null 2>&1 || useradd --create-home builder'
chown -R --reference="$root/home/builder" "$build"
unshare -n chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/home/builder LC_ALL=C.UTF-8 \
  DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="${profiles[*]:+nocheck}" \
  setpriv --reuid=builder --regid=builder --init-groups \
  sh -c "cd /build/$name && dpkg-buildpackage -us -uc" >"$build/build.log" 2>&1 ||
  { tail -n 100 "$build/build.log"; fail "dpkg-buildpackage failed (no network; log in $build/build.log)"; }
arch=$(in_root dpkg --print-architecture)
changes=/build/palmcrest_${debian_version}_$arch.changes
deb=/build/palmcrest_${debian_version}_$arch.deb
[[ -f $root$changes && -f $root$deb ]] || fail "the build made no $changes and $deb"
step "dpkg-buildpackage -us -uc, no network ($options)"

# --- 3. lintian, with pedantic, information and experimental tags shown: none may be left.
apt_in_root install -y lintian >"$build/apt-lintian.log" 2>&1 ||
  { tail -n 30 "$build/apt-lintian.log"; fail "lintian did not install"; }
in_root lintian --allow-root --pedantic -I -E --fail-on none "$changes" | tee "$build/lintian.txt" ||
  fail "lintian did not run"
if grep -E '^[EWIPX]: ' "$build/lintian.txt"; then fail "lintian reports the tags above"; fi
step "lintian --pedantic -I -E: no tag"

# --- 4. Installed with apt, so that every computed dependency must resolve.
apt_in_root install -y "$deb" >"$build/apt-install.log" 2>&1 ||
  { tail -n 30 "$build/apt-install.log"; fail "apt-get could not install $deb"; }
in_root dpkg -L palmcrest | sort >"$build/palmcrest.dpkg-L.txt"
[[ $(in_root /usr/games/palmcrest --version) == "palmcrest $version" ]] ||
  fail "the installed program is not version $version"
step "installed; /usr/games/palmcrest --version says $version"

# --- 5. The autopkgtest against the installed package, in ROOT itself.
apt_in_root install -y autopkgtest >"$build/apt-autopkgtest.log" 2>&1 ||
  { tail -n 30 "$build/apt-autopkgtest.log"; fail "autopkgtest did not install"; }
in_root autopkgtest --no-built-binaries "/build/palmcrest_$debian_version.dsc" -- null >"$build/autopkgtest.log" 2>&1 ||
  { tail -n 40 "$build/autopkgtest.log"; fail "the autopkgtest failed"; }
grep -qE "^window +PASS" "$build/autopkgtest.log" || { tail -n 40 "$build/autopkgtest.log"; fail "the window test did not pass"; }
step "autopkgtest (window, first frame, Esc) -- null"

# --- 6. Purged: nothing it installed is left, but folders other packages own.
apt_in_root purge -y palmcrest >"$build/apt-purge.log" 2>&1 ||
  { tail -n 30 "$build/apt-purge.log"; fail "apt-get could not purge the package"; }
left=()
while read -r path; do
  [[ $path != /. ]] || continue
  [[ -e $root$path || -L $root$path ]] || continue
  if [[ -d $root$path && ! -L $root$path ]] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done <"$build/palmcrest.dpkg-L.txt"
((${#left[@]} == 0)) || fail "left behind after the purge: ${left[*]}"
in_root dpkg-query -W palmcrest >/dev/null 2>&1 && fail "dpkg still knows the package after the purge"
step "purged, nothing left"
echo "ci-debian-source: PASSED in $((SECONDS - started)) s"
