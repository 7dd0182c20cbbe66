#!/usr/bin/env bash
# Builds the web folder (default build/web: index.html, ombrix.js,
# ombrix.wasm) with Debian's emscripten. Its system libraries are compiled
# into a cache under build/ on the first run (about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/web}"
mkdir -p build "$out"
out_abs="$(cd "$out" && pwd)"
# The emscripten tools find their JavaScript modules through NODE_PATH when
# the node on PATH is not Debian's; the package's own cache is read-only.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
export EM_CACHE="${EM_CACHE:-$PWD/build/emcache}"
export EM_FROZEN_CACHE=""
# The project itself, configured for emscripten: src/demo builds the
# browser's executable from the demo's own sources (see docs/web.md).
cmake -S . -B build/web-emscripten --toolchain cmake/toolchains/wasm.cmake -DCMAKE_BUILD_TYPE=Release \
  -DOMBRIX_DEMO=ON -DOMBRIX_TOOLS=OFF -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF -DOMBRIX_EXAMPLES=OFF \
  -DOMBRIX_WEB_OUT="$out_abs" >/dev/null
cmake --build build/web-emscripten -j"$(nproc)" --target ombrix page
echo "web folder: $out ($(du -ch "$out"/index.html "$out"/ombrix.js "$out"/ombrix.wasm | tail -1 | cut -f1))"
