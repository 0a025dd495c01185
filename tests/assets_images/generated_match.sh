#!/usr/bin/env bash
# Compares the assets a PALMCREST_GENERATE_ASSETS build made in its build folder, byte for
# byte, with the committed ones; also fails on a committed asset the build did not make.
# Usage: generated_match.sh <generated folder> <committed resources folder>
set -euo pipefail
exec bash "$(dirname "$0")/../support/same_files.sh" "$1" "$2" images icons sounds
