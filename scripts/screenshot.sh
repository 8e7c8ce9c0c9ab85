#!/usr/bin/env bash
# Installs what is missing, builds, and writes docs/screenshot.png: the main window after a
# few real runs, drawn on Qt's offscreen platform (no display needed; about a minute).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run test  # the picture is drawn by a program among the tests
build="${VEMRIX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMRIX_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j"${VEMRIX_JOBS:-$(nproc)}" --target vemrix-screenshot >/dev/null
mkdir -p "$root/docs"
"$build/tests/app/vemrix-screenshot" "$root/docs/screenshot.png"
