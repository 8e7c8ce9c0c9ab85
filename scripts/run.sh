#!/usr/bin/env bash
# Installs what is missing, builds (Release) and runs vemrix in the current directory.
#   scripts/run.sh         opens the window
#   scripts/run.sh -B      Benchmark All unattended, report file written, no display needed
#   scripts/run.sh -C -V   deletes both report files, then Validate All unattended
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="${VEMRIX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
exec "$build/src/app/vemrix" "$@"
