#!/usr/bin/env bash
# Starts the real program on a virtual X display with one FITS file, waits
# for its image window, keeps a screenshot for a person to look at, and ends
# it with SIGTERM, which the program takes as an orderly close. It checks only
# that it starts, that the screenshot was taken and that it exits with 0.
#
#   orvetica_smoke.sh ORVETICA FITS_FILE SCREENSHOT_PNG
set -euo pipefail
program=$1
image=$2
screenshot=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/user" "$work/runtime"
chmod 700 "$work/runtime"

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1 image=$2 screenshot=$3 work=$4
"$program" "$image" 2>"$work/stderr.txt" &
pid=$!
for _ in $(seq 1 600); do
  grep -q '^image window shown' "$work/stderr.txt" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^image window shown' "$work/stderr.txt"; then
  echo "no image window; the program said:" >&2
  cat "$work/stderr.txt" >&2
  kill -KILL "$pid" 2>/dev/null
  exit 1
fi
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$screenshot"
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "exit code $status; the program said:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi
[ -s "$screenshot" ] || { echo "no screenshot" >&2; exit 1; }
echo "screenshot: $screenshot"
SESSION
chmod +x "$work/session.sh"

export ORVETICA_CONFIG_DIR="$work/config" ORVETICA_USER_DIR="$work/user" XDG_RUNTIME_DIR="$work/runtime"
export ORVETICA_REPORT_WINDOWS=1
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1280x800x24" "$work/session.sh" "$program" "$image" "$screenshot" "$work"
