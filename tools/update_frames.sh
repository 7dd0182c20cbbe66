#!/usr/bin/env bash
# Regenerates the golden frames, tests/frames/ref/NAME-FFFF.png, from the
# rows of tests/frames/frames.txt with ombrix-snapshot. The only way the
# references change: look at every picture it lists before committing them,
# in a commit of their own.
#
#   tools/update_frames.sh              builds build/release's ombrix-snapshot
#   tools/update_frames.sh PROGRAM      uses an ombrix-snapshot already built
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/snapshot_program.sh

table=tests/frames/frames.txt
ref=tests/frames/ref
mkdir -p "$ref"
# The new pictures are made in a folder beside the references and moved in
# only once every row has rendered: a failed or interrupted run leaves the
# references as they were. Beside them, so that each move is a rename.
new=$(mktemp -d tests/frames/.ref-new.XXXXXX)
trap 'rm -rf "$new"' EXIT

# name size hack start frames; '#' lines and blank lines are comments.
while read -r name size hack start frames extra; do
  case "$name" in ''|'#'*) continue ;; esac
  if [ -z "$frames" ] || [ -n "${extra:-}" ]; then
    echo "update_frames: bad row in $table: $name $size $hack $start $frames ${extra:-}" >&2
    exit 1
  fi
  # Run from the repository root: the tool reads the committed title.ppm.
  "$snapshot" -q -s "$size" --hack "$hack" --start "$start" -n "$frames" -o "$new/$name-%04d.png"
done < "$table"

# In place: each new picture renamed over its reference, then the
# references that no row makes any more removed.
made=$(cd "$new" && ls -- *.png)
for f in $made; do
  mv -f "$new/$f" "$ref/$f"
  printf '%s/%s\n' "$ref" "$f"
done
for f in "$ref"/*.png; do
  grep -qxF "$(basename "$f")" <<<"$made" || rm -f "$f"
done
