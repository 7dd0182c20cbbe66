# Sourced by the scripts that drive ombrix-snapshot: sets `snapshot` to the
# program given as the script's first argument, or builds build/release's.
# Builds run a job per core this process may use unless told otherwise.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [ $# -ge 1 ]; then
  snapshot=$(realpath "$1")
else
  cmake --preset release >/dev/null
  cmake --build --preset release --target ombrix-snapshot
  snapshot=$PWD/build/release/src/demo/ombrix-snapshot
fi
