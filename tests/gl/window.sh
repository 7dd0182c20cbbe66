#!/usr/bin/env bash
# The GL heightfield shown live in an SDL2 window, in a private X server:
#   window.sh SDL_PROGRAM HEADLESS_PROGRAM COMPARE OUTDIR HASH
# The program draws 11 frames (the field turned from 20 to 30 degrees) and
# keeps the last; a screenshot of its window must be that frame as the
# headless build writes it, pixel for pixel, with the pinned hash; Escape
# then ends it with status 0. The screenshot is left in OUTDIR.
set -uo pipefail

bin=$1
headless=$2
compare=$3
outdir=$4
hash=$5
mkdir -p "$outdir"
work=$(mktemp -d)
xvfb_pid=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

source "$(dirname "$0")/../../tools/xvfb.sh"
start_xvfb "$work" 1024x768x24 FAIL
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

SDL_VIDEODRIVER=x11 "$bin" 640 360 11 >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 200); do grep -q '^shown 11$' "$work/out" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
grep -q '^shown 11$' "$work/out" || fail "the program did not show its frames: $(cat "$work/out" "$work/err")"
id=$(timeout 20 xdotool search --sync --onlyvisible --name '^heightfield \(tarq-gl\)$' | head -n1)
[ -n "$id" ] || fail "no window with the caption"
geo=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geo" = 640x360 ] || fail "the window is $geo"
sleep 0.5  # a few redraws of the last frame
import -window "$id" "$outdir/window.png" || fail "no screenshot"
convert "$outdir/window.png" -depth 8 "ppm:$work/window.ppm"
"$headless" 640 360 "$work/frame.ppm" 30 || fail "the headless program failed"
"$compare" "$work/window.ppm" "$work/frame.ppm" 1 0 "$hash" || fail "the window is not the frame"
xdotool key --window "$id" Escape
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then fail "Escape did not end the program"; fi
wait "$pid"
status=$?
pid=""
[ "$status" = 0 ] || fail "status $status after Escape"
[ -s "$work/err" ] && fail "standard error: $(cat "$work/err")"
echo "ok: the window shows the frame"
