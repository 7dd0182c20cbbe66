import json,glob,statistics,sys,re
R=int(sys.argv[1]) if len(sys.argv)>1 else 3
for kind in ['gl','fr']:
    data={}
    for v in ['old','new']:
        for r in range(1,R+1):
            try: j=json.load(open(f'/tmp/b26/{kind}_{v}_{r}.json'))
            except Exception: continue
            for b in j['benchmarks']:
                if b.get('run_type')=='aggregate': continue
                t=b['real_time']; u=b['time_unit']
                ms=t/1e6 if u=='ns' else t/1e3 if u=='us' else t
                data.setdefault(b['name'],{}).setdefault(v,[]).append(ms)
    print(f"| case | main ms (median, min-max) | AVX2 ms (median, min-max) | new/old median (paired ratios min-max) |")
    print("|---|---|---|---|")
    for name,d in data.items():
        if 'old' not in d or 'new' not in d: continue
        o,n=d['old'],d['new']
        pr=[b/a for a,b in zip(o,n)]
        nm=name.replace('/real_time','')
        print(f"| {nm} | {statistics.median(o):.3f} ({min(o):.3f}-{max(o):.3f}) | {statistics.median(n):.3f} ({min(n):.3f}-{max(n):.3f}) | {statistics.median(n)/statistics.median(o):.2f} ({min(pr):.2f}-{max(pr):.2f}) |")
    print()
