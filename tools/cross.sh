#!/usr/bin/env bash
# The exactness runs on other targets (see docs/portability.md):
#
#   bash tools/cross.sh [TARGET...]    targets: gcc clang aarch64 s390x i686 wasm
#                                      wasm-mt riscv64 ppc64el armhf windows aarch64-clang
#                                      (default all; wasm-mt is WebAssembly with threads)
#
# Each target gets a build of the library (static), the demo's display-free
# core, the examples and ombrix-exact in build/cross-TARGET, and CTest runs
# the programs there (through qemu-user, wine or node for the foreign ones):
# every golden scene and golden frame compared bit for bit, and the
# examples' pictures with examples/expected.txt. Before its build, each
# target shows that its compiler refuses to build the library in a way that
# would not be exact; after it, that the library has no fused multiply-add
# instruction (WebAssembly has none to look for). Windows also builds the library as a DLL with its
# import library, in build/cross-windows-dll, and runs the examples linked
# against it.
#
# Targets run side by side, as many at a time as there are CPUs this process
# may use (nproc, which honours taskset): two at a time on two cores. Exits
# with status 1 when any target failed, after naming each.
set -euo pipefail
cd "$(dirname "$0")/.."

all=(gcc clang aarch64 s390x i686 wasm wasm-mt riscv64 ppc64el armhf windows aarch64-clang)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
for t in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $t "* ]] || { echo "usage: $0 [${all[*]}]" >&2; exit 2; }
done

bash tools/deps.sh cross
# As many targets at a time as there are CPUs this process may use (nproc
# follows taskset), each building with the CPUs left over per target
# (one, unless there are more CPUs than targets): a target's configuration,
# links and emulated runs leave its CPU idle often enough that one build
# job a target keeps every CPU busy without crowding them.
cpus=$(nproc)
at_once=$((cpus < ${#targets[@]} ? cpus : ${#targets[@]}))
build_jobs=$((cpus / at_once))
# The longest first (emscripten's compiler; Windows, which builds twice),
# so that no target is left running alone at the end.
queue=()
for t in wasm wasm-mt windows; do [[ " ${targets[*]} " == *" $t "* ]] && queue+=("$t"); done
for t in "${targets[@]}"; do [[ " wasm wasm-mt windows " == *" $t "* ]] || queue+=("$t"); done

# Emscripten's tools run under node and find their modules through
# NODE_PATH when the node on PATH is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

mkdir -p build
root=$PWD

# wine: a prefix of the run's own, quiet, and one server for the whole run.
# A server that quits between programs races the next one's start, and the
# first program started would keep CTest's output pipe open through the
# services it starts, so the prefix is made and the services started here.
if [[ " ${targets[*]} " == *" windows "* ]]; then
  export WINEPREFIX=$root/build/cross-wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  if ! wine cmd /c exit </dev/null >"$root/build/cross-wine.log" 2>&1; then
    echo "wine could not start (log build/cross-wine.log)" >&2
  fi
fi

# A compiler told to build the library in a way that cannot be exact must
# refuse with the message that says what to do.
expect_refusal() { # name, message pattern, compiler and flags...
  local name=$1 pattern=$2 out
  shift 2
  if out=$("$@" -std=c++20 -fsyntax-only -Isrc/tarq/include src/tarq/matrix.cpp 2>&1); then
    echo "$name: FAIL: '$*' compiled the library without complaint"
    return 1
  fi
  if ! grep -q "$pattern" <<<"$out"; then
    echo "$name: FAIL: '$*' refused, but not with the expected message:"
    echo "$out"
    return 1
  fi
  echo "$name: refused as it should: $(grep -m1 -o "error: .*" <<<"$out")"
}

fma_refusal="fuses float multiply-adds"

# The fused multiply-add instructions of each instruction set, as objdump
# names them: the library built with the project's flags must have none.
fused_x86='^vfn?m(add|sub)'
fused_a64='^(fn?m(add|sub)|fml[as])$'
no_fused() { # name, objdump, pattern, library
  local n
  n=$("$2" -d --no-show-raw-insn "$4" | awk -F'\t' 'NF >= 2 { split($2, m, " "); print m[1] }' | grep -cE "$3" || true)
  if [ "$n" != 0 ]; then
    echo "$1: FAIL: $n fused multiply-add instructions in $4"
    return 1
  fi
  echo "$1: no fused multiply-add instruction in $4"
}

# The same check on the compiler's own assembly of the library's sources
# (CMake's per-source .s targets), for POWER: GCC puts switch tables in
# .text there, and objdump decodes their offsets as instructions, fmsub
# among them. In the assembly the tables are .long directives.
no_fused_asm() { # name, pattern, build dir
  local lib=$3/src/tarq n targets
  targets=$(grep -oE '^[A-Za-z0-9_/]+\.s:' "$lib/Makefile" | tr -d ':')
  # shellcheck disable=SC2086
  if ! make -C "$lib" $targets >/dev/null 2>&1; then
    echo "$1: FAIL: could not compile the library's sources to assembly"
    return 1
  fi
  n=$(find "$lib/CMakeFiles/tarq.dir" -name '*.s' -exec awk '$1 !~ /^[.#]/ && $1 !~ /:$/ { print $1 }' {} + |
      grep -cE "$2" || true)
  if [ "$n" != 0 ]; then
    echo "$1: FAIL: $n fused multiply-add instructions in the library's assembly"
    return 1
  fi
  echo "$1: no fused multiply-add instruction in the library's assembly"
}

# One target: refusals, build, CTest. All output goes to build/cross-T.out.
run_target() { # key
  local t=$1 name refused=0 start=$SECONDS dir=build/cross-$1 od= fused=
  local conf=(-DCMAKE_BUILD_TYPE=Release -DOMBRIX_DEMO=OFF -DOMBRIX_TOOLS=OFF -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF
              -DOMBRIX_EXAMPLES=ON -DOMBRIX_EXACT=ON)
  case "$t" in
    gcc)     name=x86_64-gcc;     conf+=(-DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++); od=objdump; fused=$fused_x86
             expect_refusal "$name -mfma" "$fma_refusal" g++ -mfma || refused=1 ;;
    clang)   name=x86_64-clang;   conf+=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); od=objdump; fused=$fused_x86
             expect_refusal "$name -mfma" "$fma_refusal" clang++ -mfma || refused=1 ;;
    aarch64) name=aarch64-gcc;    conf+=(--toolchain cmake/toolchains/aarch64.cmake); od=aarch64-linux-gnu-objdump; fused=$fused_a64
             expect_refusal "$name default flags" "$fma_refusal" aarch64-linux-gnu-g++ || refused=1 ;;
    s390x)   name=s390x-gcc;      conf+=(--toolchain cmake/toolchains/s390x.cmake); od=s390x-linux-gnu-objdump
             fused='^(m[as][ed]br?|[vw]fn?m[as]([sdx]b)?)$'
             expect_refusal "$name default flags" "$fma_refusal" s390x-linux-gnu-g++ || refused=1 ;;
    i686)    name=i686-gcc;       conf+=(--toolchain cmake/toolchains/i686.cmake); od=objdump; fused=$fused_x86
             expect_refusal "$name default flags" "FLT_EVAL_METHOD" i686-linux-gnu-g++ -DTARQ_FP_CONTRACT_OFF || refused=1 ;;
    wasm)    name=wasm32-emscripten; conf+=(--toolchain cmake/toolchains/wasm.cmake)
             expect_refusal "$name -ffast-math" "ffast-math" em++ -ffast-math || refused=1 ;;
    wasm-mt) name=wasm32-emscripten-threads; conf+=(--toolchain cmake/toolchains/wasm.cmake -DOMBRIX_WEB_THREADS=ON)
             expect_refusal "$name -ffast-math" "ffast-math" em++ -pthread -ffast-math || refused=1 ;;
    riscv64) name=riscv64-gcc;    conf+=(--toolchain cmake/toolchains/riscv64.cmake); od=riscv64-linux-gnu-objdump
             fused='^fn?m(add|sub)\.[sdhq]$'
             expect_refusal "$name default flags" "$fma_refusal" riscv64-linux-gnu-g++ || refused=1 ;;
    ppc64el) name=ppc64el-gcc;    conf+=(--toolchain cmake/toolchains/ppc64el.cmake); od=powerpc64le-linux-gnu-objdump
             fused='^(fn?m(add|sub)s?\.?|x[sv]n?m(add|sub)[am][sd]p)$'
             expect_refusal "$name default flags" "$fma_refusal" powerpc64le-linux-gnu-g++ || refused=1 ;;
    armhf)   name=armhf-gcc;      conf+=(--toolchain cmake/toolchains/armhf.cmake); od=arm-linux-gnueabihf-objdump
             fused='^vfn?m[as]\.f(16|32|64)$'
             # Debian's armhf default (VFPv3-D16) has no fused instruction;
             # VFPv4 (Cortex-A7 and later, the Raspberry Pi 2 on) has.
             expect_refusal "$name -mfpu=neon-vfpv4" "$fma_refusal" arm-linux-gnueabihf-g++ -mfpu=neon-vfpv4 || refused=1 ;;
    windows) name=x86_64-mingw;   conf+=(--toolchain cmake/toolchains/mingw64.cmake); od=x86_64-w64-mingw32-objdump; fused=$fused_x86
             expect_refusal "$name -march=haswell" "$fma_refusal" x86_64-w64-mingw32-g++-posix -march=haswell || refused=1
             # the win32 thread model compiler stops at configuration time
             local w32=build/cross-windows-win32 out
             rm -rf "$w32"
             if out=$(cmake -S src/tarq -B "$w32" -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-win32 \
                        -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-win32 2>&1); then
               echo "$name: FAIL: the win32 thread model compiler configured the library"; refused=1
             elif out=$(tr -s ' \n' ' ' <<<"$out") && grep -q "it uses the win32 thread model" <<<"$out"; then
               echo "$name: x86_64-w64-mingw32-g++-win32 stopped at configuration: $(grep -o "tarq: this MinGW-w64 [^.]*" <<<"$out")"
             else
               echo "$name: FAIL: the win32 thread model compiler failed, but not with the expected message:"; echo "$out"; refused=1
             fi ;;
    aarch64-clang) name=aarch64-clang; conf+=(--toolchain cmake/toolchains/aarch64-clang.cmake); od=aarch64-linux-gnu-objdump; fused=$fused_a64
             expect_refusal "$name default flags" "$fma_refusal" clang++ --target=aarch64-linux-gnu || refused=1 ;;
  esac
  echo "== $name in $dir"
  local ok=1
  if ! { cmake -S . -B "$dir" "${conf[@]}" -DOMBRIX_EXACT_TARGET="$name" >"$dir.log" 2>&1 &&
         cmake --build "$dir" -j"$build_jobs" >>"$dir.log" 2>&1; }; then
    tail -n 30 "$dir.log"
    echo "$name: FAILED to build (log $dir.log)"
    ok=0
  elif [ "$t" = ppc64el ] && ! no_fused_asm "$name" "$fused" "$dir"; then
    ok=0
  elif [ "$t" != ppc64el ] && [ -n "$od" ] && ! no_fused "$name" "$od" "$fused" "$dir/src/tarq/libtarq.a"; then
    ok=0
  elif ctest --test-dir "$dir" -j"$build_jobs" --output-on-failure --timeout 900 | grep -v "^allocating:"; then
    grep -h "passed, [0-9]* failed\|pictures as expected" "$dir/Testing/Temporary/LastTest.log" || true
  else
    ok=0
  fi
  if [ "$t" = windows ] && [ $ok = 1 ]; then
    windows_dll "$name" || ok=0
  fi
  if [ $ok = 1 ] && [ $refused = 0 ]; then
    echo "== $name: identical ($((SECONDS - start)) s)"
  else
    echo "== $name: FAILED ($((SECONDS - start)) s)"
    return 1
  fi
}

# The library as a DLL and its import library; the examples linked against
# it, beside it in bin/, give the pinned pictures under wine.
windows_dll() { # name
  local name=$1 dir=build/cross-windows-dll
  echo "== $name DLL in $dir"
  if ! { cmake -S . -B "$dir" --toolchain cmake/toolchains/mingw64.cmake -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
           -DOMBRIX_DEMO=OFF -DOMBRIX_TOOLS=OFF -DOMBRIX_TESTS=OFF -DOMBRIX_BENCH=OFF -DOMBRIX_EXAMPLES=ON \
           -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$root/$dir/bin" >"$dir.log" 2>&1 &&
         cmake --build "$dir" -j"$build_jobs" >>"$dir.log" 2>&1; }; then
    tail -n 30 "$dir.log"
    echo "$name: FAILED to build the DLL (log $dir.log)"
    return 1
  fi
  if [ ! -f "$dir/bin/libtarq.dll" ] || [ ! -f "$dir/src/tarq/libtarq.dll.a" ]; then
    echo "$name: FAIL: no libtarq.dll in $dir/bin or no import library libtarq.dll.a"
    return 1
  fi
  local e rc=0
  for e in triangle cube; do
    if ! x86_64-w64-mingw32-objdump -p "$dir/bin/example_$e.exe" | grep "DLL Name: libtarq.dll" >/dev/null; then
      echo "$name: FAIL: example_$e.exe does not load libtarq.dll"
      rc=1
      continue
    fi
    cmake "-DPROGRAM=$(command -v wine);$root/$dir/bin/example_$e.exe" -DOUT_DIR="$root/$dir/example-$e" \
      -DEXPECTED="$root/examples/expected.txt" -P tests/consumer/run_example.cmake 2>&1 | sed "s|^|$name DLL: |" ||
      rc=1
  done
  return $rc
}

# Side by side, at most $at_once at a time; each target's report is shown
# whole when it ends.
declare -A pid_of=()
failed=()
report() { # key, status
  cat "build/cross-$1.out"
  [ "$2" = 0 ] || failed+=("$1")
}
echo "cross targets: ${queue[*]} ($at_once at a time, $build_jobs build jobs each, $cpus CPUs)"
for t in "${queue[@]}"; do
  while [ ${#pid_of[@]} -ge "$at_once" ]; do
    wait -n || true
    for k in "${!pid_of[@]}"; do
      if ! kill -0 "${pid_of[$k]}" 2>/dev/null; then
        st=0; wait "${pid_of[$k]}" || st=$?
        report "$k" "$st"; unset "pid_of[$k]"
      fi
    done
  done
  run_target "$t" >"build/cross-$t.out" 2>&1 &
  pid_of[$t]=$!
done
for k in "${queue[@]}"; do
  [ -n "${pid_of[$k]:-}" ] || continue
  st=0; wait "${pid_of[$k]}" || st=$?
  report "$k" "$st"
done

echo "cross stage: $SECONDS s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "exactness runs failed on: ${failed[*]}" >&2
  exit 1
fi
echo "exactness runs identical on: ${targets[*]}"
