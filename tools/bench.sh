#!/usr/bin/env bash
# Runs the benchmarks of an optimised build and keeps a dated log:
#   bench_frame   the frame at four window sizes and 1, 2, 4, 8 threads and one
#                 per core, its parts at one and all, the memory floor, and the
#                 mesh scenes (gears, a few large polygons) at one thread and one
#                 per core beside llvmpipe (Google Benchmark); run a second time
#                 for llvmpipe's one-thread figures (LP_NUM_THREADS=1)
#   compare_mesa  tarq beside Mesa's llvmpipe at equal thread counts and the
#                 memory floor (when built)
#   bench/gl_bench.sh  the GL 1.1 programs of examples/gl on tarq::gl and on
#                 llvmpipe at 1 and all threads, with the table of ratios
#                 (when both builds exist)
# The log goes to bench/results/<date>-<host>.txt and to the terminal,
# bench_frame's figures also as JSON to <date>-<host>-frame.json and
# <date>-<host>-lp1.json, from which `make bench-charts` draws.
#
#   BUILD_DIR    build tree to take the programs from (build/release)
#   REPETITIONS  repetitions of each frame case, medians reported (5)
#   FRAMES       timed frames per size in the comparison (100)
#   FILTER       bench_frame's --benchmark_filter (every case)
#   PIN          a taskset CPU list to run every program on (none)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
reps="${REPETITIONS:-5}"
frames="${FRAMES:-100}"
filter="${FILTER:-.}"
pin=()
[ -n "${PIN:-}" ] && pin=(taskset -c "$PIN")

frame_bin="$build/bench/bench_frame"
mesa_bin="$build/bench/compare_mesa"
if [ ! -x "$frame_bin" ]; then
  echo "bench.sh: $frame_bin not found; build the target 'benchmarks' first (make bench)" >&2
  exit 1
fi

mkdir -p "$root/bench/results"
stem="$root/bench/results/$(date +%Y-%m-%d)-$(hostname -s)"
log="$stem.txt"

compiler="unknown"
cxx="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
[ -n "$cxx" ] && compiler="$("$cxx" --version | head -n 1)"
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"

status=0
{
  echo "Ombrix benchmarks"
  echo "date:      $(date '+%Y-%m-%d %H:%M:%S %Z')"
  echo "host:      $(hostname -s)"
  echo "cpu:       $(lscpu | sed -n 's/^Model name: *//p' | head -n 1)"
  echo "cores:     $(nproc) online (lscpu: $(lscpu | sed -n 's/^CPU(s): *//p' | head -n 1) CPUs, $(lscpu | sed -n 's/^Thread(s) per core: *//p') thread(s) per core)"
  echo "memory:    $(free -g | awk '/^Mem:/ {print $2 " GiB"}')"
  echo "kernel:    $(uname -r)"
  echo "compiler:  $compiler, CMAKE_BUILD_TYPE=${build_type:-unset}"
  echo "mesa:      $(dpkg-query -W -f='libosmesa6 ${Version}' libosmesa6 2>/dev/null || echo 'not installed')"
  echo "commit:    $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the start"
  echo "pinned:    ${PIN:-no} (taskset -c)"
  echo
  echo "== bench_frame: $reps repetitions, medians =="
  "${pin[@]}" "$frame_bin" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_color=false --benchmark_filter="$filter" \
    --benchmark_out="$stem-frame.json" --benchmark_out_format=json 2>&1
  echo
  echo "== bench_frame: llvmpipe's mesh cases on one thread (LP_NUM_THREADS=1) =="
  LP_NUM_THREADS=1 "${pin[@]}" "$frame_bin" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_color=false --benchmark_filter='^lp_' \
    --benchmark_out="$stem-lp1.json" --benchmark_out_format=json 2>&1
  echo
  if [ -x "$mesa_bin" ]; then
    echo "== compare_mesa: $frames frames per size =="
    "${pin[@]}" "$mesa_bin" --frames "$frames" --warmup 20 2>&1
  else
    echo "== compare_mesa: not built (OSMesa, libosmesa6-dev, was not found at configure time) =="
  fi
  echo
  if [ -x "$build/bench/bench_gl_tarq" ] && [ -x "$build/bench/bench_gl_mesa" ]; then
    echo "== the GL 1.1 programs of examples/gl on tarq and on llvmpipe (bench/gl_bench.sh) =="
    BUILD_DIR="$build" PIN="${PIN:-}" bash "$root/bench/gl_bench.sh" 2>&1
  else
    echo "== the GL 1.1 programs: not built (tarq::gl and OSMesa are both needed) =="
  fi
  echo
  echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
} 2>&1 | tee "$log" || status=$?
echo "log written to $log"
exit "$status"
