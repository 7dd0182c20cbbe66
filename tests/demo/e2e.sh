#!/usr/bin/env bash
# End-to-end run of the real program in a private X server:
#   e2e.sh OMBRIX TITLE_PPM OUTDIR
# For the default 640x480 window and for -s 800x600 it checks the window and
# its caption, the a and z keys, Esc with a well-formed fps line and status 0,
# then SIGINT, and SIGTERM in full screen (-f), each ending it with 128 + its
# number and the fps line;
# and a screenshot: the title's strips, the checkered floor in the band, the
# cube inside the slime window only, and dark blue wherever neither band nor
# title reaches. Screenshots are left in OUTDIR.
set -uo pipefail

bin=$1
title=$2
outdir=$3
mkdir -p "$outdir"
work=$(mktemp -d)
xvfb_pid=""
demo_pid=""
failures=0

cleanup() {
  [ -n "$demo_pid" ] && kill -KILL "$demo_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# Waits up to $2 tenths of a second for process $1 to end; its status in $status.
wait_for_exit() {
  local pid=$1 tenths=$2
  while kill -0 "$pid" 2>/dev/null && [ "$tenths" -gt 0 ]; do sleep 0.1; tenths=$((tenths - 1)); done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid" 2>/dev/null; status=timeout; return 1
  fi
  wait "$pid"; status=$?
}

source "$(dirname "$0")/../../tools/xvfb.sh"
start_xvfb "$work" 1024x768x24 FAIL
cp "$title" "$work/title.ppm"
# Under the leak checker the suppressed X11 leaks must not be listed on
# standard error, which is checked to stay empty.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# Fraction of pixels of region WxH+X+Y of picture $1 that are one of the
# floor's two colours (a little fuzz for the texture modulation).
floor_fraction() {
  convert "$1" -crop "$2" +repage -fuzz 2% -fill '#FF00FF' -opaque '#FFAA40' -opaque '#80FFA0' \
    -fuzz 0 -fill black +opaque '#FF00FF' -fill white -opaque '#FF00FF' -colorspace gray -format '%[fx:mean]' info:
}
# Fraction that is neither floor nor black (the cleared band): the cube.
cube_fraction() {
  convert "$1" -crop "$2" +repage -fuzz 2% -fill black -opaque '#FFAA40' -opaque '#80FFA0' \
    -fuzz 0 -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:
}
# The distinct colours of a region, one per line.
colours_of() { convert "$1" -crop "$2" +repage -unique-colors -depth 8 txt:- | tail -n +2 | awk '{print $3}'; }
# Number of pixels that differ between the title and the screenshot in a region.
title_diff() {
  convert "$title" -crop "$2" +repage "$work/t.png"
  convert "$1" -crop "$2" +repage "$work/s.png"
  compare -metric AE "$work/t.png" "$work/s.png" null: 2>&1
}
gt() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# run_case W H [ARGS...]
run_case() {
  local w=$1 h=$2; shift 2
  local name="${w}x${h}" shot="$outdir/e2e-${w}x${h}.png"
  (cd "$work" && SDL_VIDEODRIVER=x11 exec "$bin" "$@") >"$work/out" 2>"$work/err" &
  demo_pid=$!
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ombrix - Kedrak / Pirnok$' | head -n1)
  if [ -z "$id" ]; then
    fail "$name: no window with the caption"; kill -KILL "$demo_pid"; demo_pid=""; cat "$work/err"; return
  fi
  pass "$name: window with the caption"
  local geo
  geo=$(xwininfo -id "$id" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
  [ "$geo" = "$name" ] && pass "$name: window size" || fail "$name: window is $geo"

  timeout 10 xdotool windowfocus --sync "$id"
  xdotool key a
  xdotool key z
  sleep 2.5 # more than a second of the demo clock, for the fps line
  import -window "$id" "$shot"
  xdotool key Escape
  wait_for_exit "$demo_pid" 200
  demo_pid=""

  [ "$status" = 0 ] && pass "$name: Esc ends with status 0" || fail "$name: status $status after Esc"
  local out
  out=$(cat "$work/out")
  if printf '%s\n' "$out" | head -n1 | grep -Eq '^allocating: [0-9]+ mb for slime buffers$' &&
     [ "$(printf '%s\n' "$out" | sed -n 2,3p | tr '\n' ' ')" = "153 152 " ] &&
     printf '%s\n' "$out" | sed -n 4p | grep -Eq '^fps: [0-9]+\.[0-9]{3} \(limiter was: 37\.037\)$' &&
     [ "$(printf '%s\n' "$out" | wc -l)" = 4 ]; then
    pass "$name: output $(printf '%s' "$out" | tr '\n' '|')"
  else
    fail "$name: output was: $out"
  fi
  [ -s "$work/err" ] && fail "$name: standard error: $(cat "$work/err")"

  if ! [ -s "$shot" ]; then fail "$name: no screenshot"; return; fi
  local vp_y=$((w * 9 / 16)) top=$(((h - w * 9 / 16) / 2))
  local band="${w}x${vp_y}+0+${top}"
  local d
  d=$(title_diff "$shot" "640x60+0+0")
  [ "$d" = 0 ] && pass "$name: title strip on top in true colours" || fail "$name: top strip differs from the title in $d pixels"
  if [ "$h" -eq 480 ]; then
    d=$(title_diff "$shot" "640x60+0+420")
    [ "$d" = 0 ] && pass "$name: credits strip" || fail "$name: bottom strip differs from the title in $d pixels"
  fi
  local f
  f=$(floor_fraction "$shot" "$band")
  gt "$f" 0.1 && pass "$name: checkered floor in the band ($f)" || fail "$name: floor covers $f of the band"
  local hoff=$(((w - w / 2) / 2))
  f=$(cube_fraction "$shot" "$((w / 2))x${vp_y}+${hoff}+${top}")
  gt "$f" 0.005 && pass "$name: cube in the slime window ($f)" || fail "$name: cube covers $f of the slime window"
  f=$(cube_fraction "$shot" "${hoff}x${vp_y}+0+${top}")
  [ "$f" = 0 ] && pass "$name: nothing but floor left of the slime window" || fail "$name: $f of the left margin is neither floor nor black"

  if [ "$w" -gt 640 ] || [ "$h" -gt 480 ]; then
    # Beyond the title's 640x480 corner and outside the band: the set-up fill.
    local below=$((top + vp_y))
    local c1 c2
    c1=$(colours_of "$shot" "$((w - 640))x${top}+640+0" | tr '\n' ' ')
    c2=$(colours_of "$shot" "${w}x$((h - below))+0+${below}" | tr '\n' ' ')
    [ "$c1$c2" = "#000060 #000060 " ] && pass "$name: dark blue outside band and title" ||
      fail "$name: outside band and title: '$c1' and '$c2'"
  fi
}

# run_signal_case NAME SIGNAL ARGS...: the program, drawing, is sent SIGNAL
# and must end within a second with 128 + its number, the frame-rate line
# and nothing on standard error.
run_signal_case() {
  local name=$1 sig=$2; shift 2
  (cd "$work" && SDL_VIDEODRIVER=x11 exec "$bin" "$@") >"$work/out" 2>"$work/err" &
  demo_pid=$!
  if [ -z "$(timeout 20 xdotool search --sync --onlyvisible --name '^Ombrix - Kedrak / Pirnok$' | head -n1)" ]; then
    fail "$name: no window with the caption"; kill -KILL "$demo_pid"; demo_pid=""; cat "$work/err"; return
  fi
  sleep 1.5 # more than a second of the demo clock, for the fps line
  kill -"$sig" "$demo_pid"
  wait_for_exit "$demo_pid" 10
  demo_pid=""
  local want=$((128 + $(kill -l "$sig")))
  [ "$status" = "$want" ] && pass "$name: SIG$sig ends it within a second with status $want" ||
    fail "$name: status $status after SIG$sig"
  if sed -n 2p "$work/out" | grep -Eq '^fps: [0-9]+\.[0-9]{3} \(limiter was: 37\.037\)$' &&
     [ "$(wc -l <"$work/out")" = 2 ]; then
    pass "$name: frame-rate line"
  else
    fail "$name: output was: $(cat "$work/out")"
  fi
  [ -s "$work/err" ] && fail "$name: standard error: $(cat "$work/err")"
}

run_case 640 480
run_case 800 600 -s 800x600
run_signal_case "640x480" INT
run_signal_case "full screen" TERM -f -s 640x480

if [ "$failures" -ne 0 ]; then echo "$failures check(s) failed"; exit 1; fi
echo "all end-to-end checks passed"
