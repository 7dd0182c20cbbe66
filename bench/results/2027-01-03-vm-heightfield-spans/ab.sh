#!/bin/bash
# usage: ab.sh rounds filter out exe bin_dir...
R=$1; F=$2; out=$3; exe=$4; shift 4
: > $out
for r in $(seq 1 $R); do
  for b in "$@"; do
    taskset -c 8-11 $b/$exe --benchmark_filter="$F" --benchmark_repetitions=3 --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null | grep -v '_mean\|_median\|_stddev\|_cv' | grep '^"' | sed "s|^|$(basename $b) |" >> $out
  done
done
