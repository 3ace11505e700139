#!/usr/bin/env bash
# Checks the virtual desktop the desktop walks run on (desktop_session.sh):
#  1. sessions started at the same moment each get a display of their own,
#     managed by their own openbox, and none reaches another's display;
#  2. a window manager that ends at its start is told at once, with what it
#     said, not after the two minutes a slow one is given;
#  3. so is an X server that cannot start.
set -euo pipefail
smoke=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAIL: $1" >&2
    failed=1
}

# 1. Each session notes its display and its cookie's file, waits until all
# four have come (so all run at once), then asks its window manager and
# tries the other sessions' displays.
cat >"$work/note.sh" <<'NOTE'
#!/usr/bin/env bash
work=$1
me=$2
echo "$DISPLAY" >"$work/display.$me"
for _ in $(seq 600); do
    [ "$(ls "$work"/display.* | wc -l)" -ge 4 ] && break
    sleep 0.1
done
xdotool get_num_desktops >"$work/desktops.$me" 2>&1
for other in "$work"/display.*; do
    [ "$other" = "$work/display.$me" ] && continue
    if DISPLAY=$(cat "$other") xdotool get_num_desktops >/dev/null 2>&1; then
        echo "$(cat "$other")" >>"$work/reached.$me"
    fi
done
NOTE
chmod +x "$work/note.sh"
runs=()
for me in 1 2 3 4; do
    "$smoke/desktop_session.sh" "$work/note.sh" "$work" "$me" >"$work/run.$me" 2>&1 &
    runs+=($!)
done
for me in 1 2 3 4; do
    wait "${runs[$((me - 1))]}" || fail "session $me: $(cat "$work/run.$me")"
done
displays=$(cat "$work"/display.* 2>/dev/null | sort -u | wc -l)
[ "$displays" -eq 4 ] || fail "four sessions at once shared displays: $(cat "$work"/display.* | tr '\n' ' ')"
for me in 1 2 3 4; do
    grep -qx '[0-9]\+' "$work/desktops.$me" 2>/dev/null ||
        fail "session $me had no window manager: $(cat "$work/desktops.$me" 2>/dev/null)"
    [ ! -s "$work/reached.$me" ] || fail "session $me reached the display of another: $(cat "$work/reached.$me")"
done

# 2 and 3. A stand-in for the program that ends at once, ahead of the real
# one on the path.
mkdir -p "$work/bin"
quitter() {
    printf '#!/bin/sh\necho "%s cannot start here" >&2\nexit 3\n' "$1" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}
ends_at_once() {
    local what=$1 expected=$2
    local start=$SECONDS status=0
    PATH="$work/bin:$PATH" timeout 100 "$smoke/desktop_session.sh" true >"$work/out" 2>&1 || status=$?
    local took=$((SECONDS - start))
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "$what: session status $status"
    # A busy machine starts a server in seconds; two minutes are the fault.
    [ "$took" -lt 60 ] || fail "$what: told after $took s"
    grep -q "$expected" "$work/out" || fail "$what: not told: $(cat "$work/out")"
    grep -q "cannot start here" "$work/out" || fail "$what: its own words are missing: $(cat "$work/out")"
}
quitter openbox
ends_at_once "openbox that ends" "openbox ended"
rm "$work/bin/openbox"
quitter Xvfb
ends_at_once "Xvfb that ends" "Xvfb ended without taking a display"

exit "$failed"
