import json,glob,sys,re,statistics as st
d=sys.argv[1]
runs={}  # name -> build -> round -> ms
for f in sorted(glob.glob(d+'/*-*.json')):
    b,r=re.match(r'.*/(before|after|lp1)-(\d+)\.json',f).groups()
    if b=='lp1': b='after'
    try: data=json.load(open(f))
    except Exception: continue
    for x in data["benchmarks"]:
        if x.get('aggregate_name')!='median': continue
        name=x['run_name'].replace('/real_time','')
        runs.setdefault(name,{}).setdefault(b,{})[int(r)]=x['real_time']
def fmt(v):
    v=list(v.values()); return "%.3f [%.3f-%.3f]"%(st.median(v),min(v),max(v)) if v else "-"
sizes=['640x360','1280x720','1920x1080','3840x2160']
scenes=['frame','gears_flat','gears_smooth','gears_smooth_precise','large']
print("## before/after per case: median of per-run medians [min-max], paired after/before")
print("| case | before | after | after/before (paired median) |\n|---|---|---|---|")
for sc in scenes:
  for sz in sizes:
    for j in (1,15):
      n=f"{sc}/{sz}/j{j}"
      if n not in runs: continue
      bb=runs[n].get('before',{}); aa=runs[n].get('after',{})
      pr=[aa[k]/bb[k] for k in aa if k in bb]
      print(f"| {n} | {fmt(bb)} | {fmt(aa)} | {st.median(pr):.2f} |" if pr else f"| {n} | {fmt(bb)} | {fmt(aa)} | - |")
print("\n## default count (j15) against one thread, per build: paired j15/j1 median [min-max] over rounds")
print("| case | before j15/j1 | after j15/j1 |\n|---|---|---|")
for sc in scenes:
  for sz in sizes:
    a=runs.get(f"{sc}/{sz}/j1"); b=runs.get(f"{sc}/{sz}/j15")
    if not a or not b: continue
    out=[]
    for build in ('before','after'):
      x=a.get(build,{}); y=b.get(build,{})
      pr=[y[k]/x[k] for k in y if k in x]
      out.append("%.2f [%.2f-%.2f]"%(st.median(pr),min(pr),max(pr)) if pr else "-")
    print(f"| {sc}/{sz} | {out[0]} | {out[1]} |")
print("\n## tarq (after) against llvmpipe at equal threads: medians, paired ratio")
print("| scene | window | threads | tarq | llvmpipe | tarq/llvmpipe (paired median) |\n|---|---|---|---|---|---|")
for sc in ['gears_flat','gears_smooth','large']:
  for sz in sizes:
    for j in (1,15):
      t=runs.get(f"{sc}/{sz}/j{j}",{}).get('after',{}); l=runs.get(f"lp_{sc}/{sz}/j{j}",{}).get('after',{})
      pr=[t[k]/l[k] for k in t if k in l]
      if not pr: continue
      print(f"| {sc} | {sz} | {j} | {fmt(t)} | {fmt(l)} | {st.median(pr):.2f} |")
  if sc=='gears_smooth':
    for sz in sizes:
      for j in (1,15):
        t=runs.get(f"gears_smooth_precise/{sz}/j{j}",{}).get('after',{}); l=runs.get(f"lp_gears_smooth/{sz}/j{j}",{}).get('after',{})
        pr=[t[k]/l[k] for k in t if k in l]
        if pr: print(f"| gears_smooth -p | {sz} | {j} | {fmt(t)} | {fmt(l)} | {st.median(pr):.2f} |")
