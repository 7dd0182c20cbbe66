#!/usr/bin/env bash
# Runs the libFuzzer targets side by side for a given time:
#
#   bash tools/fuzz.sh SECONDS [target...]     (targets: ppm tarq options gl; default all)
#
# Builds the `fuzz` preset first. Each target works on a scratch copy of its
# seed corpus under build/fuzz/runs/, so the committed corpus stays as it
# is; inputs that crash, leak or hang are written there as artifacts. At
# the end it prints, per target, the executions, the corpus it grew to and
# its findings, and exits with status 1 when any target found something.
# A finding, once fixed, goes into fuzz/corpus/<target>/ as a regression
# seed (the replay tests run every seed there).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [ppm|tarq|options ...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(ppm tarq options gl)

# Builds run a job per core this process may use unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
bash tools/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

run_root="build/fuzz/runs/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$run_root"
pids=()
for t in "${targets[@]}"; do
  bin="build/fuzz/fuzz/fuzz_$t"
  [ -x "$bin" ] || { echo "no fuzz target fuzz_$t" >&2; exit 2; }
  dir="$run_root/$t"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp fuzz/corpus/"$t"/* "$dir/corpus/" 2>/dev/null || true
  # The loader and the option parser print a message for most inputs:
  # -close_fd_mask=2 keeps them out of the log (libFuzzer and the
  # sanitizers still report through a copy of the descriptor).
  extra=()
  [ "$t" != tarq ] && extra+=(-close_fd_mask=2)
  ASAN_OPTIONS="detect_leaks=1:halt_on_error=1" UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "${extra[@]}" "$dir/corpus" \
      >"$dir/log" 2>&1 &
  pids+=($!)
  echo "fuzz_$t: running for ${seconds}s, log in $dir/log"
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  dir="$run_root/$t"
  # A hung target gets a minute beyond its time, then SIGKILL.
  ( sleep $((seconds + 60)); kill -KILL "${pids[$i]}" 2>/dev/null ) &
  watchdog=$!
  rc=0
  wait "${pids[$i]}" || rc=$?
  kill "$watchdog" 2>/dev/null || true
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  corpus=$(ls "$dir/corpus" | wc -l)
  findings=$(ls "$dir/artifacts" | wc -l)
  echo "fuzz_$t: exit ${rc}, ${execs:-?} executions, corpus ${corpus} inputs, ${findings} findings"
  if [ "$rc" -ne 0 ] || [ "$findings" -ne 0 ]; then
    status=1
    ls "$dir/artifacts" | sed "s|^|  $dir/artifacts/|"
    grep -m1 -E 'ERROR: |runtime error|deadly signal' "$dir/log" | sed 's/^/  /' || true
  fi
done
exit $status
