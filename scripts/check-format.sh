#!/usr/bin/env bash
# Checks that the C++ sources of src/, tests/, bench/ and fuzz/ follow .clang-format; prints
# the first differences and exits 1 when one does not, 77 (skipped) without clang-format.
#   scripts/check-format.sh [source root]
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 77; }
cd "$root"
# The differences are collected first: under pipefail, the failing status of clang-format
# would otherwise decide the pipeline and skip the exit that reports them.
differences=$(find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run -Werror 2>&1)
[ -z "$differences" ] && exit 0
printf '%s\n' "$differences" | head -40
exit 1
