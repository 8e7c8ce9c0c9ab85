#!/usr/bin/env bash
# Checks the shape of src/ from its sources alone:
#   - every folder stands on a floor of src/Floors.txt, and no #include "folder/..." points
#     to a higher floor; the folders of one floor include each other without a cycle;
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

# A folder's floor is the number of its line among the lines of Floors.txt that are not comments.
declare -A floor_of
floor=0
while read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  floor=$((floor + 1))
  for folder in $line; do floor_of[$folder]=$floor; done
done <Floors.txt
for folder in $(find . -mindepth 1 -maxdepth 1 -type d | sed 's#^\./##' | sort); do
  [ -n "${floor_of[$folder]:-}" ] || fail "src/$folder stands on no floor of src/Floors.txt"
done

sideways=
while IFS=: read -r file line text; do
  from=${file%%/*}
  [[ $text =~ \"([A-Za-z0-9_]+)/ ]] && to=${BASH_REMATCH[1]}
  [ "$to" != "$from" ] && [ -n "${floor_of[$to]:-}" ] && [ -n "${floor_of[$from]:-}" ] || continue
  if [ "${floor_of[$to]}" -gt "${floor_of[$from]}" ]; then
    fail "include up the floors ($to above $from): $file:$line:$text"
  elif [ "${floor_of[$to]}" -eq "${floor_of[$from]}" ]; then
    sideways+="$from $to"$'\n'
  fi
done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/' $sources || true)
# tsort names the folders of a cycle on its error output.
if ! loop=$(printf '%s' "$sideways" | tsort 2>&1 >/dev/null) || [ -n "$loop" ]; then
  fail "include cycle between folders of one floor: $(echo "$loop" | sed 's/^tsort: //' | tr '\n' ' ')"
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
