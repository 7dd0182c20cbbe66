# summary.py DIR: medians [min-max] over the rounds of DIR/{old,new}-<r>.json
# (Google Benchmark JSON, real time in ms; for repeated runs the median
# aggregate of each run), the paired ratios new/old and, per build, the
# paired speed-up of the most threads over one.
import glob, json, re, statistics as st, sys

d = sys.argv[1]
runs = {}  # (case, size) -> build -> threads -> round -> ms
for f in sorted(glob.glob(d + '/*-*.json')):
    b, r = re.match(r'.*/(old|new)-(\d+)\.json', f).groups()
    for x in json.load(open(f))['benchmarks']:
        if x.get('run_type') == 'aggregate' and x.get('aggregate_name') != 'median':
            continue
        m = re.match(r'(?:gl/)?(\w+)/(\d+x\d+)/(?:threads:|j)(\d+)', x['run_name'])
        runs.setdefault((m.group(1), m.group(2)), {}).setdefault(b, {}).setdefault(int(m.group(3)), {})[int(r)] = x['real_time']

def fmt(v):
    v = list(v.values())
    return '%.3f [%.3f-%.3f]' % (st.median(v), min(v), max(v))

def paired(a, b):
    p = [a[k] / b[k] for k in a if k in b]
    return '%.2f [%.2f-%.2f]' % (st.median(p), min(p), max(p))

print('| case | threads | old ms | new ms | new/old, paired |')
print('|---|---|---|---|---|')
keys = sorted(runs, key=lambda k: (k[0], int(k[1].split('x')[0])))
for k in keys:
    for n in sorted(runs[k]['new']):
        print(f"| {k[0]}/{k[1]} | {n} | {fmt(runs[k]['old'][n])} | {fmt(runs[k]['new'][n])} | "
              f"{paired(runs[k]['new'][n], runs[k]['old'][n])} |")
print()
print('| case | old: most threads / one, paired | new: most threads / one, paired | new: speed-up over one thread |')
print('|---|---|---|---|')
for k in keys:
    out = []
    for b in ('old', 'new'):
        t = runs[k][b]
        hi = max(t)
        out.append(paired(t[hi], t[1]))
    t = runs[k]['new']
    hi = max(t)
    sp = [t[1][r] / t[hi][r] for r in t[hi] if r in t[1]]
    print(f"| {k[0]}/{k[1]} | {out[0]} | {out[1]} | {st.median(sp):.2f}x |")
