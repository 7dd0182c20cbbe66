#!/usr/bin/env bash
# Installs the Debian packages a make target needs, when they are missing.
# As root it runs apt-get itself; otherwise it prints the command to run.
set -euo pipefail

common="cmake g++ make pkg-config libgtest-dev libsdl1.2-dev libpng-dev"
case "${1:-test}" in
  test)  want="$common libbenchmark-dev libosmesa6-dev libsdl2-dev xvfb xdotool imagemagick x11-utils valgrind git emscripten chromium python3 clang-format-14 clang-tidy-14" ;;
  run)   want="$common xvfb xdotool imagemagick x11-utils" ;;
  bench) want="$common libbenchmark-dev libosmesa6-dev" ;;
  charts) want="python3 gnuplot-nox" ;;
  fuzz)  want="$common clang libclang-rt-14-dev" ;;
  web)   want="cmake make emscripten python3" ;;
  coverage) want="$common libbenchmark-dev xvfb xdotool imagemagick x11-utils git gcovr" ;;
  style) want="$common libbenchmark-dev git clang-format-14 clang-tidy-14" ;;
  # the exactness runs: no libraries, only the compilers and emulators
  # (g++-mingw-w64-x86-64 brings both thread models: the -posix compiler
  # builds, the -win32 one shows the configuration's refusal)
  cross) want="cmake g++ make clang g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-i686-linux-gnu g++-riscv64-linux-gnu g++-powerpc64le-linux-gnu g++-arm-linux-gnueabihf g++-mingw-w64-x86-64 wine wine64 qemu-user-static emscripten nodejs" ;;
  *)     echo "usage: $0 test|run|bench|charts|fuzz|web|coverage|style|cross" >&2; exit 2 ;;
esac

missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
else
  echo "missing packages:$missing" >&2
  echo "install them with: sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi
