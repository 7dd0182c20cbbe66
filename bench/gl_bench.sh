#!/usr/bin/env bash
# Times the three GL 1.1 programs of examples/gl on tarq (bench_gl_tarq) and
# on Mesa's llvmpipe through OSMesa (bench_gl_mesa) at 1 thread and at every
# CPU the run may use, and writes the table of medians, spreads and ratios.
# llvmpipe reads LP_NUM_THREADS once per process, so each round runs three
# processes: tarq (both thread counts), llvmpipe with LP_NUM_THREADS=1 and
# llvmpipe with LP_NUM_THREADS=<CPUs>. The rounds alternate the renderers, so
# a change of the machine's load falls on both alike.
#
#   BUILD_DIR  build tree to take the programs from (build/release)
#   ROUNDS     rounds, each one sample of every case (5)
#   MIN_TIME   Google Benchmark's --benchmark_min_time per sample, s (0.5)
#   PIN        a taskset CPU list to run on; "all threads" is its size (none:
#              every CPU the shell may use)
#   FILTER     --benchmark_filter (every case)
# Writes bench/results/<date>-<host>-gl/{tarq,lp1,lpN}-<round>.json (an
# earlier run's of the same day are removed first) and
# <date>-<host>-gl.md (the table), and prints the table.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
rounds="${ROUNDS:-5}"
min_time="${MIN_TIME:-0.5}"
filter="${FILTER:-.}"
pin=()
[ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")

tarq_bin="$build/bench/bench_gl_tarq"
mesa_bin="$build/bench/bench_gl_mesa"
for b in "$tarq_bin" "$mesa_bin"; do
  if [ ! -x "$b" ]; then
    echo "gl_bench.sh: $b not found; build the target 'benchmarks' (needs tarq::gl and OSMesa)" >&2
    exit 1
  fi
done

cpus="$("${pin[@]}" nproc)"
stem="$root/bench/results/$(date +%Y-%m-%d)-$(hostname -s)-gl"
mkdir -p "$stem"
# The table reads every round in the folder: drop an earlier run's of the day.
rm -f "$stem"/tarq-*.json "$stem"/lp1-*.json "$stem"/lpN-*.json
args=(--benchmark_min_time="$min_time" --benchmark_filter="$filter" --benchmark_color=false
  --benchmark_out_format=json)

{
  echo "date:    $(date -u '+%Y-%m-%d %H:%M:%S UTC')"
  echo "host:    $(hostname -s), $(lscpu | sed -n 's/^Model name: *//p' | head -n 1), $(nproc) CPUs online"
  echo "mesa:    $(dpkg-query -W -f='libosmesa6 ${Version}' libosmesa6 2>/dev/null || echo unknown)"
  echo "commit:  $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "pinned:  ${PIN:-no} (taskset -c), all threads = $cpus"
  echo "rounds:  $rounds, min time per sample ${min_time}s"
  echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) at the start"
} | tee "$stem/run.txt"

for r in $(seq 1 "$rounds"); do
  echo "round $r/$rounds: tarq, llvmpipe 1, llvmpipe $cpus; load $(cut -d' ' -f1 /proc/loadavg)" | tee -a "$stem/run.txt"
  "${pin[@]}" "$tarq_bin" "${args[@]}" --benchmark_out="$stem/tarq-$r.json" >/dev/null
  LP_NUM_THREADS=1 "${pin[@]}" "$mesa_bin" "${args[@]}" --benchmark_out="$stem/lp1-$r.json" >/dev/null
  LP_NUM_THREADS="$cpus" "${pin[@]}" "$mesa_bin" "${args[@]}" --benchmark_out="$stem/lpN-$r.json" >/dev/null
done
echo "load:    $(cut -d' ' -f1-3 /proc/loadavg) at the end" | tee -a "$stem/run.txt"

python3 "$root/bench/gl_table.py" "$stem" | tee "$stem.md"
