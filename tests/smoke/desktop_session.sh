#!/usr/bin/env bash
# Runs a command on a virtual X display with openbox as its window manager,
# as a user's desktop shows the program: configuration, user, runtime and
# desktop settings folders of its own, and the command started once the
# window manager has announced itself. Ends with the command's status.
#
#   desktop_session.sh COMMAND [ARGUMENTS…]
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/user" "$work/runtime" "$work/xdg-config"
chmod 700 "$work/runtime"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# Openbox announces itself on the root window with the desktops it keeps;
# on a busy machine that can take half a minute.
managed=false
for _ in $(seq 1200); do
    if xdotool get_num_desktops >/dev/null 2>&1; then
        managed=true
        break
    fi
    sleep 0.1
done
if [ "$managed" != true ]; then
    echo "openbox did not start on the virtual display within two minutes" >&2
    kill "$wm" 2>/dev/null || true
    exit 1
fi
status=0
"$@" || status=$?
kill "$wm" 2>/dev/null || true
exit "$status"
SESSION
chmod +x "$work/session.sh"

# The person's own desktop settings (fonts, themes) stay out of the run.
export ORVETICA_CONFIG_DIR="$work/config" ORVETICA_USER_DIR="$work/user" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/xdg-config"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1600x1000x24" "$work/session.sh" "$@"
