#!/usr/bin/env bash
# Starts the demo from the repository root (where title.ppm lives), passing
# its arguments through: tools/run.sh [-f] [-s WIDTHxHEIGHT]
#
# With a reachable display it opens the window there. Without one it runs the
# demo for a few seconds inside a private Xvfb, saves a screenshot as
# build/screenshot.png, presses Esc and prints the program's fps line.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/release/src/demo/ombrix"
if ! [ -x "$bin" ]; then
  echo "run.sh: $bin is missing; build it with: make run" >&2
  exit 1
fi
cd "$root"

if [ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1; then
  exec "$bin" "$@"
fi

echo "run.sh: no display; running the demo in Xvfb for a few seconds"
work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
cleanup() {
  # A demo still running here is of no more use: killed outright.
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$root/tools/xvfb.sh"
start_xvfb "$work" 1920x1200x24 run.sh

SDL_VIDEODRIVER=x11 "$bin" "$@" >"$work/out" &
demo_pid=$!
id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ombrix - Kedrak / Pirnok$' | head -n1)
if [ -z "$id" ]; then
  wait_status=0
  kill -0 "$demo_pid" 2>/dev/null || { wait "$demo_pid"; wait_status=$?; }
  demo_pid=""
  cat "$work/out"
  echo "run.sh: the demo did not open its window (status $wait_status)" >&2
  exit 1
fi
sleep 4
shot="$root/build/screenshot.png"
mkdir -p "$root/build"
import -window "$id" "$shot"
timeout 10 xdotool windowfocus --sync "$id"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$demo_pid" 2>/dev/null; then
  echo "run.sh: the demo did not end on Esc; killed" >&2
  status=1
else
  wait "$demo_pid"
  status=$?
  demo_pid=""
fi
echo "screenshot: $shot"
if ! grep '^fps:' "$work/out"; then echo "run.sh: no fps line; the demo printed:"; cat "$work/out"; fi
exit "$status"
