#!/usr/bin/env bash
# Soak run: the real demo in a private X server for MINUTES (default 10),
# with a or z pressed every few seconds, its resident memory sampled every
# 5 seconds.
#
#   bash tools/soak.sh [MINUTES]
#
# Writes build/soak/<date>/rss.log (seconds since start, VmRSS in KiB) and
# the program's output beside it. At the end it presses Esc and checks the
# exit status and the fps line. The resident set may grow during the
# warm-up, the first third of the run: the slime ring's pages become
# resident as frames first write them, which with the cube's motion takes a
# while. After it, growth of more than GROWTH_KIB (default 1024) fails.
# Exit status 0 when the run was clean.
set -uo pipefail

minutes=${1:-10}
if ! [[ $minutes =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: $0 [MINUTES]" >&2
  exit 2
fi
growth_limit=${GROWTH_KIB:-1024}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Builds run a job per core this process may use unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
bash tools/deps.sh run || exit 1
cmake --preset release >/dev/null && cmake --build --preset release --target ombrix >/dev/null || exit 1
bin="$root/build/release/src/demo/ombrix"

out="$root/build/soak/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$out"
xvfb_pid=""
demo_pid=""
cleanup() {
  # A demo still running here is of no more use: killed outright.
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

source "$root/tools/xvfb.sh"
start_xvfb "$out" 1024x768x24 soak

SDL_VIDEODRIVER=x11 "$bin" >"$out/stdout" 2>"$out/stderr" &
demo_pid=$!
id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ombrix - Kedrak / Pirnok$' | head -n1)
if [ -z "$id" ]; then
  echo "soak: the demo did not open its window" >&2
  cat "$out/stderr" >&2
  exit 1
fi
timeout 10 xdotool windowfocus --sync "$id" || { echo "soak: could not focus the window" >&2; exit 1; }

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$demo_pid/status" 2>/dev/null; }

start=$(date +%s)
end=$((start + minutes * 60))
next_key=$((start + 5))
presses=0
: >"$out/rss.log"
echo "soak: ${minutes} min, logs in $out"
while :; do
  now=$(date +%s)
  [ "$now" -ge "$end" ] && break
  if ! kill -0 "$demo_pid" 2>/dev/null; then
    wait "$demo_pid"
    echo "soak: the demo ended by itself after $((now - start)) s (status $?)" >&2
    demo_pid=""
    exit 1
  fi
  echo "$((now - start)) $(rss_kib)" >>"$out/rss.log"
  if [ "$now" -ge "$next_key" ]; then
    key=a
    [ $((RANDOM % 2)) -eq 0 ] && key=z
    timeout 10 xdotool windowfocus --sync "$id" && timeout 10 xdotool key "$key" && presses=$((presses + 1))
    next_key=$((now + 3 + RANDOM % 10))
  fi
  sleep 5
done

timeout 10 xdotool windowfocus --sync "$id"
timeout 10 xdotool key Escape
status=timeout
for _ in $(seq 100); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$demo_pid" 2>/dev/null; then
  kill -KILL "$demo_pid"
  wait "$demo_pid" 2>/dev/null
else
  wait "$demo_pid"
  status=$?
fi
demo_pid=""

failures=0
fps=$(grep -E '^fps: [0-9]+\.[0-9]{3} \(limiter was: 37\.037\)$' "$out/stdout")
echo "exit status: $status"
[ "$status" = 0 ] || failures=$((failures + 1))
echo "fps line: ${fps:-missing}"
[ -n "$fps" ] || failures=$((failures + 1))
printed=$(grep -cE '^[0-9]+$' "$out/stdout")
echo "keys: $presses a/z presses, $printed offsets printed"
[ "$presses" -gt 0 ] && [ "$printed" -eq 0 ] && failures=$((failures + 1))
if [ -s "$out/stderr" ]; then echo "standard error:"; cat "$out/stderr"; failures=$((failures + 1)); fi

# Memory: first sample, end of warm-up (a third of the run), peak after
# it, last sample.
warm=$((minutes * 20))
awk -v warm="$warm" -v limit="$growth_limit" '
  NF == 2 && $2 != "" {
    if (first == "") first = $2
    if ($1 <= warm) at_warm = $2
    else if ($2 > peak) peak = $2
    last = $2; n++
  }
  END {
    grown = peak - at_warm
    printf "VmRSS KiB: first %d, after %d s of warm-up %d, peak after it %d, last %d (%d samples)\n", first, warm, at_warm, peak, last, n
    if (grown > limit) { printf "memory grew by %d KiB after warm-up (limit %d)\n", grown, limit; exit 1 }
    printf "memory flat after warm-up: grew by %d KiB (limit %d)\n", grown, limit
  }' "$out/rss.log" || failures=$((failures + 1))

[ "$failures" -eq 0 ] && echo "soak: clean" || echo "soak: $failures problems"
[ "$failures" -eq 0 ]
