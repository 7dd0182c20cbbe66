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
rm -f "$ref"/*.png

# name size hack start frames; '#' lines and blank lines are comments.
while read -r name size hack start frames extra; do
  case "$name" in ''|'#'*) continue ;; esac
  if [ -z "$frames" ] || [ -n "${extra:-}" ]; then
    echo "update_frames: bad row in $table: $name $size $hack $start $frames ${extra:-}" >&2
    exit 1
  fi
  # Run from the repository root: the tool reads the committed title.ppm.
  "$snapshot" -q -s "$size" --hack "$hack" --start "$start" -n "$frames" -o "$ref/$name-%04d.png"
  for f in ${frames//,/ }; do
    printf '%s/%s-%04d.png\n' "$ref" "$name" "$((10#$f))"
  done
done < "$table"
