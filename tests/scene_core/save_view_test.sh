#!/usr/bin/env bash
# Runs the scene's GL test and turns the start view it saves into a PNG beside it.
set -euo pipefail
"$@"
ppm="${PALMCREST_ARTIFACTS:-.}/scene_core_start_view.ppm"
if [ -f "$ppm" ] && command -v convert >/dev/null; then
  convert "$ppm" "${ppm%.ppm}.png" && rm -f "$ppm"
fi
