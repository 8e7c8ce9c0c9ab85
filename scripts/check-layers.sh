#!/usr/bin/env bash
# Checks the shape of src/ from its sources alone:
#   - the graph of #include "folder/..." lines between folders has no cycle;
#   - Qt is included only by the front end in src/app/ (and a chart folder, should one come);
#   - inline assembly appears only in src/platform/ and in numeric/X87.h, the x87 arithmetic
#     the portable candidates and the judges are written with;
#   - operating-system headers (POSIX, Linux, the compiler's processor intrinsics) are
#     included only in src/platform/.
# Prints every offending line and exits 1 when there is one.
#   scripts/check-layers.sh [source root]
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)}/src"
cd "$src"
failed=0
fail() { echo "$1"; failed=1; }

sources=$(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

edges=$(for file in $sources; do
  from=${file%%/*}
  sed -n 's#^[[:space:]]*\#[[:space:]]*include[[:space:]]*"\([A-Za-z0-9_]*\)/.*#\1#p' "$file" |
    while read -r to; do if [ "$to" != "$from" ]; then echo "$from $to"; fi; done
done | sort -u)
# tsort names the folders of a cycle on its error output.
if ! loop=$(echo "$edges" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  fail "include cycle between folders of src/: $(echo "$loop" | sed 's/^tsort: //' | tr '\n' ' ')"
fi

while IFS= read -r hit; do
  case "$hit" in app/*|chart/*) ;; *) fail "Qt outside src/app: $hit" ;; esac
done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' $sources || true)

while IFS= read -r hit; do
  case "$hit" in platform/*|numeric/X87.h:*) ;; *) fail "inline assembly outside src/platform: $hit" ;; esac
done < <(grep -nE '\b(asm|__asm__)[[:space:]]*(volatile|__volatile__)?[[:space:]]*\(' $sources || true)

os_headers='<(sys/[a-z_/]+|unistd|fcntl|signal|pthread|sched|dlfcn|poll|termios|pwd|dirent|time|cpuid|x86intrin|immintrin)\.h>|<csignal>'
while IFS= read -r hit; do
  case "$hit" in platform/*) ;; *) fail "operating-system header outside src/platform: $hit" ;; esac
done < <(grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*($os_headers)" $sources || true)

exit $failed
