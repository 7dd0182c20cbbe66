#!/usr/bin/env bash
# Makes the README's pictures with ombrix-snapshot (`make pictures`):
#   docs/frame.png   frame 300 at 640x480, the slime ring long wrapped
#   docs/slime.gif   frames 300 to 419 at 640x480, 3.2 s of the demo, looping
# The GIF's frames are 30 ms apart (GIF counts in hundredths of a second)
# where the demo's are 27 ms. ImageMagick's convert assembles the animation:
# set CONVERT to use another one.
#
#   tools/pictures.sh            builds build/release's ombrix-snapshot
#   tools/pictures.sh PROGRAM    uses an ombrix-snapshot already built
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/snapshot_program.sh
convert=${CONVERT:-convert}
if ! command -v "$convert" >/dev/null; then
  echo "pictures: ImageMagick's convert is missing (tools/deps.sh run installs it)" >&2
  exit 1
fi

# Both pictures are made in a folder inside docs/ and renamed into place
# once complete, so a failed or interrupted run leaves the old ones.
tmp=$(mktemp -d docs/.pictures.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

# Run from the repository root: the tool reads the committed title.ppm.
"$snapshot" -q -n 300 -o "$tmp/frame.png"
"$snapshot" -q -n 300-419 -o "$tmp/slime-%04d.png"
# No dithering: the frames are flat colour and gradients, which a 256-colour
# palette per frame keeps clean; -layers Optimize stores only what changes.
"$convert" -delay 3 -loop 0 "$tmp"/slime-*.png +dither -layers Optimize "$tmp/slime.gif"
mv -f "$tmp/frame.png" docs/frame.png
mv -f "$tmp/slime.gif" docs/slime.gif
ls -l docs/frame.png docs/slime.gif
