#!/usr/bin/env bash
# Runs the window walk (window_sweep) on a virtual X display with openbox as
# its window manager, in configuration and user folders of its own. Failure
# screenshots go to SHOTS_FOLDER.
#
#   window_sweep.sh WINDOW_SWEEP IMAGE SHOTS_FOLDER
set -euo pipefail
sweep=$1
image=$2
shots=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/user" "$work/runtime" "$shots"
chmod 700 "$work/runtime"
rm -f "$shots"/failure-*.png

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# The walker waits for the window manager to announce itself.
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
status=0
"$@" || status=$?
kill "$wm" 2>/dev/null || true
exit "$status"
SESSION
chmod +x "$work/session.sh"

export ORVETICA_CONFIG_DIR="$work/config" ORVETICA_USER_DIR="$work/user" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1000x24" "$work/session.sh" "$sweep" "$image" "$shots"
