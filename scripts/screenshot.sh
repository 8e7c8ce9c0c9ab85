#!/usr/bin/env bash
# Installs what is missing, builds, and draws the main window after a few real runs on Qt's
# offscreen platform (no display needed; about a minute):
#   scripts/screenshot.sh [FILE.png]    default: screenshot.png in the build directory
# The README's picture changes only when asked for by name: scripts/screenshot.sh docs/screenshot.png
# FILE is replaced only by a whole picture of the window with every run's line in its report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${VEMRIX_BUILD_DIR:-$root/build}"
out=${1:-$build/screenshot.png}
case "$out" in *.png) ;; *) echo "usage: $0 [FILE.png]" >&2; exit 2 ;; esac
"$root/scripts/install-deps.sh" run test  # the picture is drawn by a program among the tests
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMRIX_BUILD_TESTS=ON >&2
cmake --build "$build" -j"${VEMRIX_JOBS:-$(nproc)}" --target vemrix-screenshot >&2
mkdir -p "$(dirname "$out")"
drawn=$(mktemp --tmpdir="$(dirname "$out")" .screenshot.XXXXXX.png)
trap 'rm -f "$drawn"' EXIT
"$build/tests/app/vemrix-screenshot" "$drawn" >/dev/null
mv "$drawn" "$out"
echo "$out"
