#!/usr/bin/env bash
# Runs the benchmarks of an optimised build and keeps a dated log:
#   bench_frame   the frame at four window sizes and 1, 2, 4, 8 threads and one
#                 per core, its parts at one and all, the memory floor (Google Benchmark)
#   compare_mesa  tarq beside Mesa's llvmpipe at equal thread counts and the
#                 memory floor (when built)
# The log goes to bench/results/<date>-<host>.txt and to the terminal.
#
#   BUILD_DIR    build tree to take the programs from (build/release)
#   REPETITIONS  repetitions of each frame case, medians reported (5)
#   FRAMES       timed frames per size in the comparison (100)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build/release}"
reps="${REPETITIONS:-5}"
frames="${FRAMES:-100}"

frame_bin="$build/bench/bench_frame"
mesa_bin="$build/bench/compare_mesa"
if [ ! -x "$frame_bin" ]; then
  echo "bench.sh: $frame_bin not found; build the target 'benchmarks' first (make bench)" >&2
  exit 1
fi

mkdir -p "$root/bench/results"
log="$root/bench/results/$(date +%Y-%m-%d)-$(hostname -s).txt"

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
  echo
  echo "== bench_frame: $reps repetitions, medians =="
  "$frame_bin" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
    --benchmark_color=false 2>&1
  echo
  if [ -x "$mesa_bin" ]; then
    echo "== compare_mesa: $frames frames per size =="
    "$mesa_bin" --frames "$frames" --warmup 20 2>&1
  else
    echo "== compare_mesa: not built (OSMesa, libosmesa6-dev, was not found at configure time) =="
  fi
  echo
  echo "load:      $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
} 2>&1 | tee "$log" || status=$?
echo "log written to $log"
exit "$status"
