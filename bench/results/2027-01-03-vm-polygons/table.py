import json, glob, statistics, sys, re, collections
d = sys.argv[1]
data = collections.defaultdict(list)
for f in glob.glob(d + '/*.json'):
    tag = re.match(r'(frame|gl4|gl)-(old|new|lp|lp1|lp4)-\d+', f.split('/')[-1])
    kind, side = tag.group(1), tag.group(2)
    for b in json.load(open(f))['benchmarks']:
        name = b['name'].replace('/real_time', '')
        t = b['real_time']
        if side in ('lp', 'lp1', 'lp4'):
            name = name.replace('lp_', '')
            if kind == 'gl': name = re.sub(r'threads:\d+', 'threads:' + side[2:], name)
            name = re.sub(r'/j1$', '/j1', name)
            data[(name, 'lp')].append(t)
        else:
            data[(name, side)].append(t)
def fmt(v):
    return f"{statistics.median(v):.3f} ({min(v):.3f}–{max(v):.3f})" if v else "–"
def key(n):
    parts = n.split('/')
    if parts[0] == 'gl':
        return (1, parts[1], int(parts[2].split('x')[0]), int(parts[3].split(':')[1]))
    return (0, parts[0], int(parts[1].split('x')[0]), 0)
names = sorted({n for n, _ in data}, key=key)
print("| case | main ms (median, min–max) | this branch ms | new / main | llvmpipe ms | new / llvmpipe |")
print("|---|---|---|---|---|---|")
for n in names:
    o, w = data.get((n, 'old'), []), data.get((n, 'new'), [])
    l = data.get((n.replace('_precise', ''), 'lp'), [])
    if not o: continue
    lpn = n
    r1 = f"{statistics.median(w)/statistics.median(o):.2f}" if o and w else "–"
    r2 = f"{statistics.median(w)/statistics.median(l):.2f}" if w and l else "–"
    print(f"| {n} | {fmt(o)} | {fmt(w)} | {r1} | {fmt(l)} | {r2} |")
