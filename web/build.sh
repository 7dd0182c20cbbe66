#!/usr/bin/env bash
# Builds the web folder (default build/web: index.html, the one-thread
# module ombrix.js and ombrix.wasm, and the threaded module ombrix-mt.js,
# ombrix-mt.wasm and ombrix-mt.worker.js for cross-origin isolated pages)
# with Debian's emscripten. Its system libraries are compiled into a cache
# under build/ on the first run (about a minute for each of the two kinds).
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
# browser's executable from the demo's own sources (see docs/web.md), once
# single-threaded and once with threads.
for kind in st mt; do
  dir=build/web-emscripten
  threads=OFF
  if [ "$kind" = mt ]; then dir=build/web-emscripten-mt; threads=ON; fi
  cmake -S . -B "$dir" --toolchain cmake/toolchains/wasm.cmake -DCMAKE_BUILD_TYPE=Release \
    -DOMBRIX_DEMO=ON -DOMBRIX_TOOLS=OFF -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF -DOMBRIX_EXAMPLES=OFF \
    -DOMBRIX_WEB_THREADS="$threads" -DOMBRIX_WEB_OUT="$out_abs" >/dev/null
  cmake --build "$dir" -j"$(nproc)" --target ombrix page
done
files=("$out"/index.html "$out"/ombrix.js "$out"/ombrix.wasm "$out"/ombrix-mt.js "$out"/ombrix-mt.wasm "$out"/ombrix-mt.worker.js)
echo "web folder: $out ($(du -ch "${files[@]}" | tail -1 | cut -f1))"
