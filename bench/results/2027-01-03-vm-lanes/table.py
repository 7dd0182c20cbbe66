import json, glob, statistics, sys, re
def load(pat):
    d = {}
    for f in sorted(glob.glob(pat)):
        for b in json.load(open(f))['benchmarks']:
            if b.get('run_type') == 'aggregate': continue
            d.setdefault(b['name'].replace('/real_time',''), []).append(b['real_time'])
    return d
for kind in ('gl', 'frame'):
    old, new = load(f'bench/results/2027-01-03-vm-lanes/{kind}-old-*.json'), load(f'/work/lanes-bench/{kind}-new-*.json')
    print(f'| case | before, ms (median, min–max) | after | after / before |')
    print('|---|---|---|---|')
    for k in old:
        if k not in new: continue
        o, n = old[k], new[k]
        mo, mn = statistics.median(o), statistics.median(n)
        print(f'| {k} | {mo:.3f} ({min(o):.3f}–{max(o):.3f}) | {mn:.3f} ({min(n):.3f}–{max(n):.3f}) | {mn/mo:.2f} |')
    print()
