#!/bin/bash
# usage: abf.sh rounds filter out bin_dir...  (bench_frame: results through --benchmark_out)
R=$1; F=$2; out=$3; shift 3
: > $out
for r in $(seq 1 $R); do
  for b in "$@"; do
    taskset -c 8-11 $b/bench_frame --benchmark_filter="$F" --benchmark_repetitions=3 --benchmark_min_time=0.3 --benchmark_out=/tmp/wt29c/one.csv --benchmark_out_format=csv >/dev/null 2>&1
    grep -v '_mean\|_median\|_stddev\|_cv' /tmp/wt29c/one.csv | grep '^"' | sed "s|^|$(basename $b) |" >> $out
  done
done
