import json,glob,sys,re,statistics as st
d=sys.argv[1]; runs={}
for f in sorted(glob.glob(d+'/after-*.json')):
    r=int(re.match(r'.*/after-(\d+)\.json',f).group(1))
    try: data=json.load(open(f))
    except Exception: continue
    for x in data['benchmarks']:
        if x.get('aggregate_name')!='median': continue
        m=re.match(r'(\w+)/(\d+x\d+)/j(\d+)',x['run_name'])
        runs.setdefault((m.group(1),m.group(2)),{}).setdefault(int(m.group(3)),{})[r]=x['real_time']
counts=[1,2,4,8,15]
print("| case | "+" | ".join(f"j{c}" for c in counts)+" | best fixed | j15/best | j15/j1 |")
print("|---|"+"---|"*(len(counts)+3))
for (sc,sz) in sorted(runs, key=lambda k:(k[0],int(k[1].split('x')[0]))):
    med={c:st.median(runs[(sc,sz)][c].values()) for c in counts if c in runs[(sc,sz)]}
    best=min(med,key=med.get)
    print(f"| {sc}/{sz} | "+" | ".join(f"{med[c]:.3f}" for c in counts if c in med)+f" | j{best} | {med[15]/med[best]:.2f} | {med[15]/med[1]:.2f} |")
