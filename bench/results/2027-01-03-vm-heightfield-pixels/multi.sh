#!/bin/bash
# usage: multi.sh FILTER ROUNDS TAG BIN...   (first is reference)
filter=$1; rounds=$2; tag=$3; shift 3
for r in $(seq 1 $rounds); do
  for b in "$@"; do
    taskset -c 0-3 $b --benchmark_filter="$filter" --benchmark_repetitions=3 --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null | grep -v "_mean\|_median\|_stddev\|_cv" | grep '^"gl' | awk -F, -v w=$(basename $b) '{print w, $1, $3}'
  done
done > /tmp/a27b/$tag.txt
python3 - /tmp/a27b/$tag.txt "$@" <<'PY'
import sys,statistics as st,collections,os
d=collections.defaultdict(list)
for l in open(sys.argv[1]):
    w,n,t=l.split(); d[(n.strip('"').replace('/real_time','').replace('gl/',''),w)].append(float(t))
bins=[os.path.basename(b) for b in sys.argv[2:]]
names=sorted(set(k[0] for k in d))
for n in names:
    ref=st.median(d[(n,bins[0])])
    row=f"{n:28s}"
    for b in bins:
        v=d[(n,b)]; m=st.median(v)
        row+=f" | {b} {m:7.3f} [{min(v):.3f}-{max(v):.3f}] x{m/ref:.3f}"
    print(row)
PY
