#!/usr/bin/env bash
# Installs the Debian packages that build and run the viewer (debian-packages.txt); with
# --tests also what the tests add (debian-packages-tests.txt).
#   bash tools/install-debian-packages.sh [--tests]
# Needs root, or sudo for a user who may use it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$here/debian-packages.txt")
case "${1:-}" in
  "") ;;
  --tests) lists+=("$here/debian-packages-tests.txt") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "${lists[@]}" | grep -v '^$')
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: installing packages needs root: run it as root, or install sudo and run it again" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager at work (an unattended upgrade, say) holds the lock for a while: wait.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" "${apt[@]}" update
"${sudo_cmd[@]}" "${apt[@]}" install -y --no-install-recommends "${packages[@]}"
