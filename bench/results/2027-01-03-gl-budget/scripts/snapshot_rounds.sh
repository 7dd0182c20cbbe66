#!/usr/bin/env bash
# snapshot_rounds.sh OLD_DIR NEW_DIR OUT_DIR ROUNDS TITLE_DIR: the demo's
# whole frame, ombrix-snapshot -q -j N -s WxH -n 200 less -n 0 over 200
# frames, at -j 1 and -j 0 (one per CPU of the pin: 4), without and with -p,
# old then new in each round, pinned to CPUs 4-7. Prints one line a run:
# round build flags j size ms-per-frame.
set -u
old=$1; new=$2; out=$3; rounds=$4; title=$5
mkdir -p "$out"
tmp=$(mktemp -d)
run() {  # binary args... -> seconds
  local t0 t1
  t0=$(date +%s%N)
  (cd "$title" && taskset -c 4-7 "$@" -o "$tmp/f.png" >/dev/null 2>&1)
  t1=$(date +%s%N)
  echo $(( t1 - t0 ))
}
for r in $(seq 1 "$rounds"); do
  echo "round $r start $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
  for size in 640x480 1280x720; do
    for p in "" "-p"; do
      for j in 1 0; do
        for b in old new; do
          bin=$old; [ $b = new ] && bin=$new
          n200=$(run "$bin/ombrix-snapshot" -q $p -j $j -s $size -n 200)
          n0=$(run "$bin/ombrix-snapshot" -q $p -j $j -s $size -n 0)
          echo "$r $b ${p:-plain} $j $size $(python3 -c "print(f'{($n200-$n0)/200/1e6:.4f}')")"
        done
      done
    done
  done
done | tee "$out/runs.txt"
echo "end $(date -u +%T) load $(cut -d' ' -f1 /proc/loadavg)" >> "$out/load.txt"
rm -rf "$tmp"
