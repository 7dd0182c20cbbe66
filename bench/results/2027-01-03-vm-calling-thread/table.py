#!/usr/bin/env python3
"""Tables of the paired rounds in this folder (run.sh): for each case the
median over the rounds of each round's median (ms a frame), the lowest and
highest round in brackets, and new / old with the range of the rounds' own
ratios; llvmpipe's medians beside them at the same thread counts."""
import glob
import json
import os
import re
import statistics
import sys

here = os.path.dirname(os.path.abspath(__file__))


def medians(pattern):
    """case -> [median ms of each round], for the files matching pattern."""
    out = {}
    for path in sorted(glob.glob(os.path.join(here, "json", pattern))):
        with open(path) as f:
            text = f.read()
        if "{" not in text:
            # bench_frame reports in its own tables whatever the format asked.
            for m in re.finditer(r"^(\S+)/real_time_median\s+([\d.]+) (ms|us)", text, re.M):
                scale = 1.0 if m.group(3) == "ms" else 1e-3
                out.setdefault(m.group(1), []).append(float(m.group(2)) * scale)
            continue
        data, _ = json.JSONDecoder().raw_decode(text[text.index("{"):])
        for b in data["benchmarks"]:
            if b.get("aggregate_name") != "median":
                continue
            name = b["run_name"].replace("/real_time", "")
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            out.setdefault(name, []).append(b["real_time"] * scale)
    return out


def fmt(v):
    m = statistics.median(v)
    return f"{m:.3f} ({min(v):.3f}–{max(v):.3f})"


def table(kind, mesa_name):
    old, new = medians(f"{kind}_old_*"), medians(f"{kind}_new_*")
    mesa = {}
    if kind == "gl":
        for t in (1, 4):
            for k, v in medians(f"mesa_{t}_*.json").items():
                mesa[(mesa_name(k), t)] = v
    else:
        # bench_frame's own llvmpipe cases, lp_<scene>, run in both
        # builds' processes (the same library): both rounds' medians. The
        # precise gears are set against llvmpipe's smooth ones.
        for runs in (old, new):
            for k in [k for k in runs if k.startswith("lp_")]:
                m = re.search(r"j(\d+)$", k)
                mesa.setdefault((re.sub(r"/j\d+$", "", k)[3:], int(m.group(1))), []).extend(runs.pop(k))
        for (scene, t) in list(mesa):
            if scene.startswith("gears_smooth/"):
                mesa[(scene.replace("gears_smooth/", "gears_smooth_precise/"), t)] = mesa[(scene, t)]
    print("| case | main c5fb81e | this branch | new / main | llvmpipe (same threads) | new / llvmpipe |")
    print("|---|---|---|---|---|---|")
    for case in sorted(old, key=lambda c: (c.split("/")[0:-1], c)):
        if case not in new:
            continue
        ratios = [n / o for o, n in zip(old[case], new[case])]
        m = re.search(r"(?:threads:|j)(\d+)$", case)
        threads = int(m.group(1)) if m else 0
        key = (re.sub(r"/(?:threads:|j)\d+$", "", case), threads)
        lp = mesa.get(key)
        lp_cell = fmt(lp) if lp else "–"
        lp_ratio = f"{statistics.median(new[case]) / statistics.median(lp):.2f}" if lp else "–"
        print(f"| {case} | {fmt(old[case])} | {fmt(new[case])} | "
              f"{statistics.median(ratios):.2f} ({min(ratios):.2f}–{max(ratios):.2f}) | {lp_cell} | {lp_ratio} |")


def mesa_gl(name):
    return re.sub(r"/threads:\d+$", "", name)


print("### bench_gl (tarq and llvmpipe)\n")
table("gl", mesa_gl)
print("\n### bench_frame's gears and large\n")
table("frame", None)
