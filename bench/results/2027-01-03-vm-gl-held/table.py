# Medians, lowest and highest sample of the paired rounds in pairs/, and
# each round's new / main ratio range.
import glob, json, os, statistics
here = os.path.dirname(os.path.abspath(__file__))
def load(k):
    d = {}
    for f in sorted(glob.glob(os.path.join(here, 'pairs', k + '-*.json'))):
        for b in json.load(open(f))['benchmarks']:
            d.setdefault(b['name'].replace('/real_time', ''), []).append(b['real_time'])
    return d
o, n = load('old'), load('new')
print('| case | main 49f19c6 | this branch | new / main |')
print('|---|---|---|---|')
for name in o:
    a, b = o[name], n.get(name, [])
    if not b: continue
    ma, mb = statistics.median(a), statistics.median(b)
    ratios = sorted(y / x for x, y in zip(a, b))
    print(f'| {name[3:]} | {ma:.3f} ({min(a):.3f}–{max(a):.3f}) | {mb:.3f} ({min(b):.3f}–{max(b):.3f}) | {mb/ma:.2f} (pairs {ratios[0]:.2f}–{ratios[-1]:.2f}) |')
