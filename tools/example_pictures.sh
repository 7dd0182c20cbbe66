#!/usr/bin/env bash
# The README's pictures of the examples: docs/examples/triangle.png and
# docs/examples/cube.png (six of the cube's 24 frames side by side), from the
# example programs of a build tree. Usage: example_pictures.sh BUILD/examples
set -euo pipefail
bin="$(cd "${1:?usage: $0 BUILD_DIR/examples}" && pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/docs/examples"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
(cd "$tmp" && "$bin/example_triangle" && "$bin/example_cube")
# -strip leaves out the time stamps, so the files are the same on every run.
convert "$tmp/triangle.ppm" -strip "$out/triangle.png"
convert "$tmp"/cube_0{0,4,8}.ppm "$tmp"/cube_{12,16,20}.ppm +append -strip "$out/cube.png"
echo "wrote $out/triangle.png and $out/cube.png"
