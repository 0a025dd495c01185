#!/usr/bin/env bash
# Installs every Debian package the project needs, from the one list in debian-packages.txt.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/debian-packages.txt" | grep -v '^$')
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
# Another package manager at work (an unattended upgrade, say) holds the lock for a while: wait.
apt=(apt-get -o DPkg::Lock::Timeout=600)
"${sudo_cmd[@]}" "${apt[@]}" update
"${sudo_cmd[@]}" "${apt[@]}" install -y --no-install-recommends "${packages[@]}"
