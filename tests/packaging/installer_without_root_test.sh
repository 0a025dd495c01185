#!/usr/bin/env bash
# The package installer, run by a user who is not root and has no sudo, says what to do and
# fails before it asks apt for anything.
#   installer_without_root_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/tools" "$work/bin"
cp "$source_dir"/tools/install-debian-packages.sh "$source_dir"/tools/debian-packages*.txt "$work/tools/"
# A PATH with the shell's few tools and neither sudo nor apt-get.
for tool in bash dirname id sed grep; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
as_user=()
if [[ $(id -u) == 0 ]]; then as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi
status=0
said=$("${as_user[@]}" env -i PATH="$work/bin" bash "$work/tools/install-debian-packages.sh" --tests 2>&1) ||
  status=$?
echo "$said"
if [[ $status != 1 ]]; then
  echo "FAILED: the installer ended with status $status, not 1" >&2
  exit 1
fi
if [[ $said != *"needs root"*"install sudo"* ]]; then
  echo "FAILED: the installer did not say to run it as root or to install sudo" >&2
  exit 1
fi
echo "PASSED: without root and sudo the installer says what to do and fails"
