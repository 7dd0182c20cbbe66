#!/usr/bin/env bash
# Makes docs/capabilities/<scene>.png (`make capability-pictures`): each of
# the comparison scenes at 480x270, three panels side by side, tarq as it
# draws by default, tarq with -p's capabilities (clipping, perspective
# correction, sub-pixel precision) and Mesa's llvmpipe.
#
#   tools/capability_pictures.sh PROGRAM    the built capability_pictures
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:?usage: $0 PROGRAM}
convert=${CONVERT:-convert}
if ! command -v "$convert" >/dev/null; then
  echo "capability_pictures: ImageMagick's convert is missing (tools/deps.sh test installs it)" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$program" "$tmp" 480 270 >/dev/null
mkdir -p docs/capabilities
for off in "$tmp"/*-off.png; do
  scene=$(basename "$off" -off.png)
  # A white gap of 4 pixels between the panels; no metadata, so that the
  # files come out the same on every run.
  "$convert" "$off" "$tmp/$scene-on.png" "$tmp/$scene-mesa.png" -bordercolor white -border 2x0 +append \
    -strip "docs/capabilities/$scene.png"
done
ls -l docs/capabilities
