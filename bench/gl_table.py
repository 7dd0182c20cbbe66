#!/usr/bin/env python3
"""The table of bench/gl_bench.sh's run: for every program, size and thread
count, the median time per frame of tarq and of llvmpipe over the rounds,
their spread (lowest to highest sample) and the ratio of the medians; the
medians also go to RUN_DIR-charts.json for tools/bench_charts.py.

    gl_table.py RUN_DIR      (the folder of tarq-*.json, lp1-*.json, lpN-*.json)
"""
import glob
import json
import os
import re
import statistics
import sys

CASE = re.compile(r"^gl/(\w+)/(\d+)x(\d+)/threads:(\d+)")


def samples(paths):
    out = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data["benchmarks"]:
            if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
                continue
            m = CASE.match(b["name"])
            if not m:
                continue
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
            key = (m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4)))
            out.setdefault(key, []).append(b["real_time"] * scale)
    return out


def main():
    run = sys.argv[1]
    tarq = samples(sorted(glob.glob(os.path.join(run, "tarq-*.json"))))
    mesa = samples(sorted(glob.glob(os.path.join(run, "lp1-*.json")) + glob.glob(os.path.join(run, "lpN-*.json"))))
    order = {"gears": 0, "cube": 1, "heightfield": 2}
    print("| program | size | threads | tarq ms/frame (median, min–max) | llvmpipe ms/frame (median, min–max) "
          "| tarq / llvmpipe | at most 0.5 |")
    print("|---|---|---|---|---|---|---|")
    met = total = 0
    for key in sorted(tarq, key=lambda k: (order.get(k[0], 9), k[1], k[3])):
        if key not in mesa:
            continue
        t, m = tarq[key], mesa[key]
        ratio = statistics.median(t) / statistics.median(m)
        total += 1
        met += ratio <= 0.5
        print(f"| {key[0]} | {key[1]}x{key[2]} | {key[3]} | {statistics.median(t):.2f} ({min(t):.2f}–{max(t):.2f}) "
              f"| {statistics.median(m):.2f} ({min(m):.2f}–{max(m):.2f}) | {ratio:.2f} | {'yes' if ratio <= 0.5 else 'no'} |")
    n = min((len(v) for v in list(tarq.values()) + list(mesa.values())), default=0)
    print(f"\n{met} of {total} cases at most 0.5; at least {n} samples per figure.")
    # The medians under tools/bench_charts.py's case names (gl_<program>,
    # lp_gl_<program> for llvmpipe), for `make bench-charts`.
    cases = []
    for prefix, figures in (("gl_", tarq), ("lp_gl_", mesa)):
        for (prog, w, h, t), v in sorted(figures.items()):
            cases.append({"name": f"{prefix}{prog}/{w}x{h}/j{t}", "run_type": "iteration",
                          "real_time": statistics.median(v), "time_unit": "ms"})
    with open(run.rstrip("/") + "-charts.json", "w") as f:
        json.dump({"benchmarks": cases}, f, indent=1)


if __name__ == "__main__":
    main()
