#!/usr/bin/env bash
# The exactness runs on other targets (see docs/portability.md):
#
#   bash tools/cross.sh [TARGET...]    targets: gcc clang aarch64 s390x i686 wasm (default all)
#
# Each target gets a build of the library, the demo's display-free core and
# ombrix-exact alone in build/cross-TARGET, and CTest runs the program there
# (through qemu-user or node for the foreign ones): every golden scene and
# golden frame compared bit for bit. Before the builds, the compiler checks
# that refuse an inexact build are tried on the targets that need them.
# Targets run one after the other; `make -jN test-cross` runs them side by
# side. Exits with status 1 when any target failed, after naming each.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(gcc clang aarch64 s390x i686 wasm)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

bash tools/deps.sh cross
jobs=$(nproc)

# Emscripten's tools run under node and find their modules through
# NODE_PATH when the node on PATH is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# A compiler told to build the library in a way that cannot be exact must
# refuse with the message that says what to do.
expect_refusal() { # name, message pattern, compiler and flags...
  local name=$1 pattern=$2 out
  shift 2
  if out=$("$@" -std=c++20 -fsyntax-only -Isrc/tarq/include src/tarq/matrix.cpp 2>&1); then
    echo "$name: FAIL: '$*' compiled the library without complaint" >&2
    return 1
  fi
  if ! grep -q "$pattern" <<<"$out"; then
    echo "$name: FAIL: '$*' refused, but not with the expected message:" >&2
    echo "$out" >&2
    return 1
  fi
  echo "$name: refused as it should: $(grep -m1 -o "error: .*" <<<"$out")"
}

mkdir -p build
failed=()
for t in "${targets[@]}"; do
  conf=(-DCMAKE_BUILD_TYPE=Release -DOMBRIX_DEMO=OFF -DOMBRIX_TOOLS=OFF -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF
        -DOMBRIX_EXACT=ON)
  case "$t" in
    gcc)     name=x86_64-gcc;     conf+=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
    clang)   name=x86_64-clang;   conf+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
    aarch64) name=aarch64-gcc;    conf+=(--toolchain cmake/toolchains/aarch64.cmake)
             expect_refusal "$name default flags" "fuses float multiply-adds" aarch64-linux-gnu-g++ || failed+=("$name") ;;
    s390x)   name=s390x-gcc;      conf+=(--toolchain cmake/toolchains/s390x.cmake)
             expect_refusal "$name default flags" "fuses float multiply-adds" s390x-linux-gnu-g++ || failed+=("$name") ;;
    i686)    name=i686-gcc;       conf+=(--toolchain cmake/toolchains/i686.cmake)
             expect_refusal "$name default flags" "FLT_EVAL_METHOD" i686-linux-gnu-g++ -DTARQ_FP_CONTRACT_OFF || failed+=("$name") ;;
    wasm)    name=wasm32-emscripten; conf+=(--toolchain cmake/toolchains/wasm.cmake) ;;
    *)       echo "usage: $0 [${all[*]}]" >&2; exit 2 ;;
  esac
  dir=build/cross-$t
  echo "== $name in $dir"
  start=$SECONDS
  if ! { cmake -S . -B "$dir" "${conf[@]}" -DOMBRIX_EXACT_TARGET="$name" >"$dir.log" 2>&1 &&
         cmake --build "$dir" -j"$jobs" >>"$dir.log" 2>&1; }; then
    tail -n 30 "$dir.log"
    echo "== $name: FAILED to build ($((SECONDS - start)) s; log $dir.log)"
    failed+=("$name")
  elif ctest --test-dir "$dir" -j2 --output-on-failure --timeout 900 | grep -v "^allocating:"; then
    grep -h "passed, [0-9]* failed" "$dir/Testing/Temporary/LastTest.log" || true
    echo "== $name: identical ($((SECONDS - start)) s)"
  else
    echo "== $name: FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "exactness runs failed on: ${failed[*]}" >&2
  exit 1
fi
echo "exactness runs identical on: ${targets[*]}"
