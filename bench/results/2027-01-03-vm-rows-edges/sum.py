import csv,collections,statistics,sys
d=collections.defaultdict(list); tags=[]
for line in open(sys.argv[1]):
    tag,rest=line.split(' ',1)
    if tag not in tags: tags.append(tag)
    row=next(csv.reader([rest]))
    d[(row[0],tag)].append(float(row[3]) if row[4]=='ms' else float(row[3])/1e6)
names=sorted(set(k[0] for k in d))
base=tags[0]
for n in names:
    o=d[(n,base)]; mo=statistics.median(o)
    s=f"{n.replace('/real_time',''):40s} {base} {mo:.3f} [{min(o):.2f}-{max(o):.2f}]"
    for t in tags[1:]:
        v=d[(n,t)]; mv=statistics.median(v)
        s+=f" | {t} {mv:.3f} [{min(v):.2f}-{max(v):.2f}] {mv/mo:.3f}"
    print(s)
