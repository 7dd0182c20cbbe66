#!/usr/bin/env python3
"""Charts of the mesh scenes from bench_frame's JSON output.

    bench_charts.py OUT_DIR FILE.json [FILE.json ...]

Reads Google Benchmark JSON files (bench_frame --benchmark_out=F
--benchmark_out_format=json; tools/bench.sh writes them beside its log),
takes for every case the median of its repetitions (or its one run), and
draws with gnuplot one PNG per scene into OUT_DIR: time per frame against
window size, one line per renderer and thread count (tarq's and llvmpipe's,
lp_ cases). Several files are merged; a case found in more than one (the
rounds of a repeated run) is drawn at the median of its figures. Case
names are <scene>/<w>x<h>/j<threads>.
"""
import json
import os
import re
import subprocess
import sys

# The chart of each scene: its cases and their legends.
CHARTS = {
    "gears_flat": ("gears, flat shading (968 quads)", ["gears_flat", "lp_gears_flat"]),
    "gears_smooth": ("gears, smooth shading (968 quads)",
                     ["gears_smooth", "gears_smooth_precise", "lp_gears_smooth"]),
    "large": ("a few large polygons (12 quads)", ["large", "lp_large"]),
    # The GL 1.1 programs of examples/gl on tarq::gl and llvmpipe
    # (bench/gl_bench.sh's -gl-charts.json).
    "gl_gears": ("GL program: gears", ["gl_gears", "lp_gl_gears"]),
    "gl_cube": ("GL program: cube", ["gl_cube", "lp_gl_cube"]),
    "gl_heightfield": ("GL program: heightfield", ["gl_heightfield", "lp_gl_heightfield"]),
}
NAME = re.compile(r"^([a-z_]+)/(\d+)x(\d+)/j(\d+)")


def label(case, threads):
    who = "llvmpipe" if case.startswith("lp_") else "tarq -p" if case.endswith("_precise") else "tarq"
    return f"{who}, {threads} thread{'s' if threads > 1 else ''}"


def median(v):
    v = sorted(v)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def read(files):
    """{(case, w, h, threads): ms}, medians where repeated."""
    figures = {}
    for path in files:
        for key, ms in read_one(path).items():
            figures.setdefault(key, []).append(ms)
    return {k: median(v) for k, v in figures.items()}


def read_one(path):
    """{(case, w, h, threads): ms} of one file, its medians where repeated."""
    medians, singles = {}, {}
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    for b in data.get("benchmarks", []):
        m = NAME.match(b.get("run_name", b["name"]))
        if not m or b.get("error_occurred"):
            continue
        key = (m.group(1), int(m.group(2)), int(m.group(3)), int(m.group(4)))
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
        ms = b["real_time"] * unit
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[key] = ms
        else:
            singles.setdefault(key, []).append(ms)
    out = {k: median(v) for k, v in singles.items()}
    out.update(medians)
    return out


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_dir, files = argv[1], argv[2:]
    cells = read(files)
    os.makedirs(out_dir, exist_ok=True)
    drawn = 0
    for chart, (title, cases) in CHARTS.items():
        lines = {}
        for (case, w, h, n), ms in cells.items():
            if case in cases:
                lines.setdefault((cases.index(case), n, case), []).append((w * h, w, h, ms))
        if not lines:
            continue
        data = os.path.join(out_dir, chart + ".dat")
        plots = []
        with open(data, "w", encoding="utf-8") as f:
            for i, key in enumerate(sorted(lines)):
                f.write(f"# {label(key[2], key[1])}\n")
                for px, w, h, ms in sorted(lines[key]):
                    f.write(f"{px / 1e6:.6f} {ms:.6f} {w}x{h}\n")
                f.write("\n\n")
                dash = "dt 2" if key[2].startswith("lp_") else "dt 1"
                plots.append(f"'{data}' index {i} using 1:2 with linespoints {dash} lw 2 pt 7 "
                             f"title '{label(key[2], key[1])}'")
        sizes = sorted({(w * h, w, h) for (_, w, h, _) in cells})
        tics = ", ".join(f"'{w}x{h}' {px / 1e6:.6f}" for px, w, h in sizes)
        png = os.path.join(out_dir, chart + ".png")
        script = "\n".join([
            "set terminal pngcairo size 800,500 font ',10'",
            f"set output '{png}'",
            f"set title '{title}: time per frame against window size'",
            "set xlabel 'window size (log scale)'",
            "set ylabel 'ms per frame (log scale, median)'",
            "set logscale xy",
            f"set xtics ({tics})",
            "set grid",
            "set key top left",
            "plot " + ", \\\n  ".join(plots),
            "",
        ])
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
        print(f"wrote {png}")
        drawn += 1
    if drawn == 0:
        print("bench_charts.py: no mesh scene cases in the input", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
