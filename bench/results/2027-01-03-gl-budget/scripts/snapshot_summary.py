# snapshot_summary.py RUNS_TXT: medians [min-max] of the ms a frame over the
# rounds, per build, flags, -j and size; paired new/old and -j 0 over -j 1.
import statistics as st, sys
runs = {}
for line in open(sys.argv[1]):
    r, b, p, j, size, ms = line.split()
    runs.setdefault((size, p, j), {}).setdefault(b, {})[int(r)] = float(ms)
def fmt(v):
    v = list(v.values()); return '%.3f [%.3f-%.3f]' % (st.median(v), min(v), max(v))
def paired(a, b):
    p = [a[k] / b[k] for k in a if k in b]; return '%.2f [%.2f-%.2f]' % (st.median(p), min(p), max(p))
print('| size | flags | -j | old ms/frame | new ms/frame | new/old, paired |')
print('|---|---|---|---|---|---|')
for k in sorted(runs):
    print(f"| {k[0]} | {k[1]} | {k[2]} | {fmt(runs[k]['old'])} | {fmt(runs[k]['new'])} | {paired(runs[k]['new'], runs[k]['old'])} |")
print()
print('| size | flags | old: -j 0 / -j 1, paired | new: -j 0 / -j 1, paired |')
print('|---|---|---|---|')
for size, p in sorted({(k[0], k[1]) for k in runs}):
    a, b = runs[(size, p, '0')], runs[(size, p, '1')]
    print(f"| {size} | {p} | {paired(a['old'], b['old'])} | {paired(a['new'], b['new'])} |")
