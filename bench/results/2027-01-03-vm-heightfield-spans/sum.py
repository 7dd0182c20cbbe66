import sys, statistics, collections
d=collections.defaultdict(list)
for line in open(sys.argv[1]):
    b, rest = line.split(' ',1)
    f=rest.split(',')
    name=f[0].strip('"').replace('/real_time','')
    unit=f[4]
    t=float(f[2]); 
    if 'us' in unit: t/=1000
    if 'ns' in unit: t/=1e6
    d[(name,b)].append(t)
names=sorted(set(k[0] for k in d), key=lambda n: list(k[0] for k in d).index(n))
bins=sys.argv[2:]
for n in names:
    row=[n]
    base=None
    for b in bins:
        v=d.get((n,b))
        if not v: continue
        m=statistics.median(v)
        if base is None: base=m
        row.append(f"{b}: {m:.3f} [{min(v):.2f}-{max(v):.2f}] ({m/base:.2f})")
    print(' | '.join(row))
