#!/usr/bin/env bash
# Runs a command on a virtual X display of its own. Xvfb takes the first
# display number no other server holds, atomically, and tells it once it
# accepts clients (-displayfd): runs started at the same moment never pick
# the same number, as a guess made from the lock files can. Only clients
# holding the display's cookie reach it. The server ends with the command;
# ends with the command's status.
#
#   virtual_display.sh [-s WIDTHxHEIGHTxDEPTH] COMMAND [ARGUMENTS…]
set -euo pipefail

screen=1280x1024x24
if [ "${1:-}" = -s ]; then
    screen=$2
    shift 2
fi

work=$(mktemp -d)
server=
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The server takes every cookie of its file whatever display the entry
# names; the clients look theirs up by the display's number, added once
# the server has told it.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$work/auth"
xauth -q -f "$work/auth" add :0 . "$cookie"
mkfifo "$work/number"
# -noreset: the server stays up when its last client leaves, so a client
# that comes just then (a window manager slow to start on a busy machine,
# the next program of a smoke) never meets a server in the middle of a
# reset.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -auth "$work/auth" \
    3>"$work/number" >"$work/server.log" 2>&1 &
server=$!
# A server that cannot start closes the pipe at once.
number=
read_status=0
read -r -t 60 number <"$work/number" || read_status=$?
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    # Read gives up after its time with a status above 128.
    if [ "$read_status" -gt 128 ]; then
        echo "Xvfb did not take a display within a minute; it said:" >&2
    else
        echo "Xvfb ended without taking a display; it said:" >&2
    fi
    cat "$work/server.log" >&2
    exit 1
fi
xauth -q -f "$work/auth" add ":$number" . "$cookie"

export DISPLAY=":$number" XAUTHORITY="$work/auth"
status=0
"$@" || status=$?
exit "$status"
