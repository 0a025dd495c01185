#!/usr/bin/env bash
# Builds the Debian source package and the package of HEAD, as Debian would, in OUT (default
# ../palmcrest-debian; emptied first when new, empty or made by this script, refused
# otherwise): the release tarball (tools/release.sh --no-tag) as palmcrest_VERSION.orig.tar.gz,
# the tree unpacked from it with debian/ of the same commit added, then dpkg-buildpackage -us
# -uc there. OUT ends with the .dsc, the
# .debian.tar.xz, the .deb, the .buildinfo and the .changes beside the tree.
#
#   sudo apt-get build-dep ./ && bash tools/debian-source.sh [OUT]
#   bash tools/debian-source.sh --prepare OUT      only the tarball and the tree; prints the tree
#
# The Build-Depends must be installed (apt-get build-dep ./, from the clone). DEB_BUILD_OPTIONS
# is passed on: nocheck leaves the quick suite out.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prepare_only=0
if [[ ${1:-} == --prepare ]]; then
  prepare_only=1
  shift
fi
out=$(realpath -m "${1:-$source_dir/../palmcrest-debian}")
# Only a folder this script made (its mark inside) or an empty one is emptied: a folder named
# by mistake (.., the home folder) keeps what it holds.
marker=.palmcrest-debian-source
if [[ -d $out && ! -e $out/$marker && -n $(ls -A "$out") ]]; then
  echo "debian-source: $out holds files this script did not make; name a new or empty folder" >&2
  exit 1
fi
rm -rf "$out"
mkdir -p "$out"
touch "$out/$marker"
tarball=$(bash "$source_dir/tools/release.sh" --no-tag --out "$out")
name=$(basename "$tarball" .tar.gz)  # palmcrest-VERSION
mv "$tarball" "$out/palmcrest_${name#palmcrest-}.orig.tar.gz"
tar -xzf "$out/palmcrest_${name#palmcrest-}.orig.tar.gz" -C "$out"
git -C "$source_dir" archive --format=tar --prefix=debian/ HEAD:debian | tar -x -C "$out/$name"
if ((prepare_only)); then
  echo "$out/$name"
  exit 0
fi
cd "$out/$name"
dpkg-buildpackage -us -uc
ls -1 "$out"
