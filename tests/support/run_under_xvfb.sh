#!/usr/bin/env bash
# Runs a command on an Xvfb display of its own, so that tests can run in parallel.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
XVFB_PID=""
trap 'if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi' EXIT
start_xvfb 1024x768x24
"$@"
