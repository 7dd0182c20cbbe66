#!/bin/bash
# usage: ab3.sh rounds filter out bin...
R=$1; F=$2; out=$3; shift 3
: > $out
for r in $(seq 1 $R); do
  for b in "$@"; do
    taskset -c 0-3 $b --benchmark_filter="$F" --benchmark_repetitions=3 --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null | grep -v '_mean\|_median\|_stddev\|_cv' | grep '^"' | sed "s|^|$(basename $(dirname $b)) |" >> $out
  done
done
