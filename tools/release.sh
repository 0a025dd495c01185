#!/usr/bin/env bash
# Makes a release of the version that NEWS's top heading names: checks that the tree agrees
# with it (project() reads the version from NEWS; the Debian changelog holds NEWS's entry of
# the release; the copyright years run to the release's year; the release is not dated before its commit), tags the commit vVERSION
# (annotated) and writes the release tarball palmcrest-VERSION.tar.gz: `git archive` of the
# tagged commit under palmcrest-VERSION/, compressed without a name or a time stamp, so that
# the same commit always gives the same bytes.
#
#   bash tools/release.sh [--no-tag] [--out DIR]
#
# --no-tag makes the tarball of HEAD without tagging it (CI, a trial); DIR (default: the
# current folder) receives the tarball. The tree must be clean: the tarball is the commit.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
tag=1
out=$PWD
while (($#)); do
  case $1 in
    --no-tag) tag=0 ;;
    --out) out=$2; shift ;;
    *) echo "usage: $0 [--no-tag] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done
fail() {
  echo "release: $*" >&2
  exit 1
}
cd "$source_dir"
heading=$(grep -m 1 -E '^[0-9]+(\.[0-9]+)* \([0-9]{4}-[0-9]{2}-[0-9]{2}\)$' NEWS) || fail "NEWS names no release"
version=${heading%% *}
day=${heading#*(}
day=${day%)}
year=${day%%-*}
[[ -z $(git status --porcelain --untracked-files=no) ]] || fail "the tree has uncommitted changes"
cmake -DMODE=check-debian -DCHANGELOG=debian/changelog -P cmake/News.cmake ||
  fail "debian/changelog lacks NEWS's entry of $version"
for file in LICENSE packaging/copyright debian/copyright packaging/palmcrest.6.in; do
  grep -Eq "2026(-|\\\\-)$year|2026 " "$file" || fail "$file does not give the copyright years 2026-$year"
done
if ((tag)); then
  # A release is not dated before the commit it is made of. (A trial tarball of a later
  # commit, before NEWS names the next release, may be.)
  commit_day=$(git log -1 --format=%cd --date=format:%F HEAD)
  [[ ! $day < $commit_day ]] || fail "NEWS dates $version $day, before its commit ($commit_day)"
  git rev-parse -q --verify "refs/tags/v$version" >/dev/null && fail "the tag v$version exists already"
  git tag -a "v$version" -m "Palmcrest $version"
  ref="v$version"
else
  ref=HEAD
fi
mkdir -p "$out"
tarball=$out/palmcrest-$version.tar.gz
git archive --format=tar --prefix="palmcrest-$version/" "$ref" | gzip -9n >"$tarball"
echo "$tarball"
