#!/usr/bin/env bash
# Runs the window walk (window_sweep) on the virtual desktop of
# desktop_session.sh. Failure screenshots go to SHOTS_FOLDER.
#
#   window_sweep.sh WINDOW_SWEEP IMAGE SHOTS_FOLDER
set -euo pipefail
sweep=$1
image=$2
shots=$3

mkdir -p "$shots"
rm -f "$shots"/failure-*.png
exec "$(dirname "$0")/desktop_session.sh" "$sweep" "$image" "$shots"
