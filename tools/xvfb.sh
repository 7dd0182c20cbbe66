# Sourced by the scripts that run the demo in a private X server.
# start_xvfb DIR SCREEN NAME starts Xvfb on a free display (24-bit SCREEN,
# e.g. 1024x768x24, for exact colours; -noreset, or a client connecting
# while it resets is refused), sets xvfb_pid and exports DISPLAY. Its log
# goes to DIR/xvfb.log; when it does not start, NAME prefixes the message
# and the script exits 1.
start_xvfb() {
  local dir=$1 screen=$2 name=$3
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  if ! [ -s "$dir/display" ]; then echo "$name: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; exit 1; fi
  export DISPLAY=":$(head -n1 "$dir/display")"
}
