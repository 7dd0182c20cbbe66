#!/usr/bin/env bash
# The code's layout and the clang-tidy checks: clang-format --dry-run
# -Werror over the project's C and C++ sources (.clang-format), then
# clang-tidy (.clang-tidy) over every source in a build's
# compile_commands.json. Usage: check_style.sh [--format|--tidy] [BUILD_DIR]
# (default: both, and build/release, which must be configured). Exits 1 on
# any finding.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
what=both
case "${1:-}" in
  --format) what=format; shift ;;
  --tidy) what=tidy; shift ;;
esac
build="${1:-$root/build/release}"
format="$(command -v clang-format-14 || command -v clang-format)"
tidy="$(command -v clang-tidy-14 || command -v clang-tidy)"
cd "$root"

status=0
if [ "$what" != tidy ]; then
echo "clang-format: $(git ls-files '*.c' '*.cpp' '*.h' | wc -l) files"
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 "$format" --dry-run -Werror || status=1
fi
[ "$what" = format ] && exit $status

if [ ! -f "$build/compile_commands.json" ]; then
  echo "no $build/compile_commands.json: configure the build first" >&2
  exit 1
fi
# The project's own translation units (not those CMake generates).
files=$(sed -n 's/^ *"file": "\(.*\)",*$/\1/p' "$build/compile_commands.json" | grep "^$root/" |
        grep -v "^$root/build" | sort -u)
echo "clang-tidy: $(echo "$files" | wc -l) files"
echo "$files" | xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet 2>/dev/null || status=1
exit $status
