#!/usr/bin/env bash
# Makes docs/gl/<program>.png: each program of examples/gl at 640x360,
# drawn by tarq::gl (left) and by Mesa's OSMesa (right), from the same
# source.
#
#   tools/gl_pictures.sh BUILD_DIR    a configured and built tree (build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
convert=${CONVERT:-convert}
if ! command -v "$convert" >/dev/null; then
  echo "gl_pictures: ImageMagick's convert is missing (tools/deps.sh test installs it)" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p docs/gl
for program in gears cube heightfield; do
  "$build/examples/example_gl_$program" 640 360 "$tmp/tarq.ppm"
  "$build/tests/gl/gl_${program}_osmesa" 640 360 "$tmp/mesa.ppm"
  # A white gap of 4 pixels between the panels; no metadata, so that the
  # files come out the same on every run.
  "$convert" "$tmp/tarq.ppm" "$tmp/mesa.ppm" -bordercolor white -border 2x0 +append -strip "docs/gl/$program.png"
done
ls -l docs/gl
