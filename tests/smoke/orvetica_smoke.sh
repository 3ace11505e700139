#!/usr/bin/env bash
# Runs the real program on a virtual X display the way a new user meets it,
# each run ended with SIGTERM, which the program takes as an orderly close
# (exit code 0 within a few seconds):
#  1. started on a file that does not exist, it shows its "Cannot find file"
#     box; SIGTERM ends it, box and all, and frees its place as the running
#     instance;
#  2. so a following start on the FITS file opens that file itself (a process
#     left behind would be handed the file and show nothing); its screenshot
#     is kept for a person to look at;
#  3. a 300 x 200 picture opens whole: the screen holds its red outline
#     complete, 300 x 200 pixels, with no scroll bar cutting it.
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

# The picture: a one-pixel pure red outline round a dark grey inside.
/usr/bin/python3 - "$work/outline.png" <<'PNG'
import struct, sys, zlib
w, h = 300, 200
rows = bytearray()
for y in range(h):
    rows.append(0)
    for x in range(w):
        edge = x in (0, w - 1) or y in (0, h - 1)
        rows += bytes((255, 0, 0) if edge else (40, 40, 40))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PNG

cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -uo pipefail
program=$1 image=$2 screenshot=$3 work=$4

# Waits up to 60 s for Line in the program's stderr (file Log) while Pid runs.
wait_for() {
  local line=$1 log=$2 pid=$3
  for _ in $(seq 1 600); do
    grep -q "^$line" "$log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q "^$line" "$log" 2>/dev/null
}

# Sends SIGTERM and waits up to 20 s for the end; the exit code must be 0.
stop() {
  local pid=$1 log=$2
  kill -TERM "$pid"
  for _ in $(seq 1 200); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "still running 20 s after SIGTERM; the program said:" >&2
    cat "$log" >&2
    kill -KILL "$pid"
    return 1
  fi
  local status=0
  wait "$pid" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "exit code $status after SIGTERM; the program said:" >&2
    cat "$log" >&2
    return 1
  fi
}

fail() {
  echo "$1; the program said:" >&2
  cat "$2" >&2
  kill -KILL "$3" 2>/dev/null
  exit 1
}

"$program" "$work/nope.fits" 2>"$work/first.txt" &
pid=$!
wait_for "modal window shown" "$work/first.txt" "$pid" || fail "no box for a missing file" "$work/first.txt" "$pid"
stop "$pid" "$work/first.txt" || exit 1

"$program" "$image" 2>"$work/second.txt" &
pid=$!
wait_for "image window shown" "$work/second.txt" "$pid" ||
  fail "the next start did not open its file" "$work/second.txt" "$pid"
sleep 0.5
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$screenshot"
stop "$pid" "$work/second.txt" || exit 1
[ -s "$screenshot" ] || { echo "no screenshot" >&2; exit 1; }

"$program" "$work/outline.png" 2>"$work/third.txt" &
pid=$!
wait_for "image window shown" "$work/third.txt" "$pid" || fail "the picture did not open" "$work/third.txt" "$pid"
# The splash goes after a moment; the picture is then alone on the screen.
# A busy machine may keep the splash longer: the screen is looked at again
# for up to 30 s more before the picture counts as not shown whole.
sleep 4
for _ in $(seq 1 60); do
  xwd -root -silent | xwdtopnm 2>/dev/null >"$work/screen.ppm"
  /usr/bin/python3 "$work/outline.py" "$work/screen.ppm" 2>/dev/null && break
  sleep 0.5
done
stop "$pid" "$work/third.txt" || exit 1
/usr/bin/python3 "$work/outline.py" "$work/screen.ppm" || exit 1
echo "screenshot: $screenshot"
SESSION
chmod +x "$work/session.sh"

# Whether the screen (a PPM file) shows the picture's 300 x 200 red outline
# whole.
cat >"$work/outline.py" <<'CHECK'
import sys
data = open(sys.argv[1], "rb").read()
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace():
        pos += 1
    end = pos
    while not data[end:end + 1].isspace():
        end += 1
    fields.append(data[pos:end])
    pos = end
pos += 1
width, height, maxval = int(fields[1]), int(fields[2]), int(fields[3])
pixels = data[pos:]
# Samples of one byte, or of two (big-endian) above a maximum of 255.
step = 1 if maxval < 256 else 2
pure_red = maxval.to_bytes(step, "big") + bytes(2 * step)
def red(x, y):
    i = 3 * step * (y * width + x)
    return pixels[i:i + 3 * step] == pure_red
points = [(x, y) for y in range(height) for x in range(width) if red(x, y)]
if not points:
    sys.exit("no red outline on the screen")
left = min(p[0] for p in points); right = max(p[0] for p in points)
top = min(p[1] for p in points); bottom = max(p[1] for p in points)
size = (right - left + 1, bottom - top + 1)
if size != (300, 200):
    sys.exit("the outline shows as %d x %d, not 300 x 200" % size)
edges = [(x, top) for x in range(left, right + 1)] + [(x, bottom) for x in range(left, right + 1)]
edges += [(left, y) for y in range(top, bottom + 1)] + [(right, y) for y in range(top, bottom + 1)]
missing = [p for p in edges if not red(*p)]
if missing:
    sys.exit("%d pixels of the outline are hidden, the first at %s" % (len(missing), missing[0]))
CHECK

export ORVETICA_CONFIG_DIR="$work/config" ORVETICA_USER_DIR="$work/user" XDG_RUNTIME_DIR="$work/runtime"
export ORVETICA_REPORT_WINDOWS=1
unset QT_QPA_PLATFORM
"$(dirname "$0")/virtual_display.sh" -s 1280x800x24 "$work/session.sh" "$program" "$image" "$screenshot" "$work"
