#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (virtual_display.sh) with
# openbox as its window manager, as a user's desktop shows the program:
# configuration, user, runtime and desktop settings folders of its own, and
# the command started once the window manager has announced itself. Ends
# with the command's status.
#
#   desktop_session.sh COMMAND [ARGUMENTS…]
set -euo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/user" "$work/runtime" "$work/xdg-config"
chmod 700 "$work/runtime"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
log=$1
shift
openbox --sm-disable >"$log" 2>&1 &
wm=$!
stop_wm() {
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
}
# Openbox announces itself on the root window with the desktops it keeps;
# on a busy machine that can take half a minute. One that ends instead is
# told at once.
managed=false
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
    if xdotool get_num_desktops >/dev/null 2>&1; then
        managed=true
        break
    fi
    if ! kill -0 "$wm" 2>/dev/null; then
        status=0
        wait "$wm" || status=$?
        echo "openbox ended (status $status) before it managed the virtual display; it said:" >&2
        cat "$log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ "$managed" != true ]; then
    echo "openbox did not manage the virtual display within two minutes; it said:" >&2
    cat "$log" >&2
    stop_wm
    exit 1
fi
status=0
"$@" || status=$?
stop_wm
exit "$status"
SESSION
chmod +x "$work/session.sh"

# The person's own desktop settings (fonts, themes) stay out of the run.
export ORVETICA_CONFIG_DIR="$work/config" ORVETICA_USER_DIR="$work/user" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/xdg-config"
export QT_QPA_PLATFORM=xcb
"$(dirname "$0")/virtual_display.sh" -s 1600x1000x24 "$work/session.sh" "$work/openbox.log" "$@"
