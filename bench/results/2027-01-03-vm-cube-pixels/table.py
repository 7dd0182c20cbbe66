import json,glob,statistics,collections,sys
d=sys.argv[1] if len(sys.argv)>1 else '/tmp/b28_bench'
def load(prefix):
    s=collections.defaultdict(list)
    for f in sorted(glob.glob(f'{d}/{prefix}_*.json')):
        try: j=json.load(open(f))
        except Exception: continue
        for b in j['benchmarks']:
            if b.get('run_type')=='iteration':
                s[b['run_name']].append(b['real_time'])
    return s
old,new=load('old'),load('new')
mesa=load('mesa')
def fmt(v): return f"{statistics.median(v):.3f} [{min(v):.2f}-{max(v):.2f}]"
for name in old:
    if name not in new: continue
    o,n=old[name],new[name]
    mo,mn=statistics.median(o),statistics.median(n)
    extra=''
    parts=name.split('/')
    for k,v in mesa.items():
        kp=k.split('/')
        if kp[1]==parts[1] and kp[2]==parts[2] and parts[3]==('threads:'+kp[3].split(':')[1]) :
            extra=f" | mesa {fmt(v)} | {mn/statistics.median(v):.2f}"
    print(f"| {parts[1]} | {parts[2]} | {parts[3].split(':')[1]} | {fmt(o)} | {fmt(n)} | {mn/mo:.2f}{extra} |")
