#!/usr/bin/env bash
# Installs what the programs need (the run set of install-deps.sh), builds them (Release, no
# tests) and runs vemrix in the current directory, where its report files go.
#   scripts/run.sh         opens the window
#   scripts/run.sh -B      Benchmark All unattended, report file written, no display needed
#   scripts/run.sh -C -V   deletes both report files, then Validate All unattended
# VEMRIX_BUILD_DIR chooses the build directory (build/), VEMRIX_JOBS the build's parallel jobs
# (all processors). The installation and the build report on standard error, so that standard
# output holds only what the program prints (a batch run's summary).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run >&2
build="${VEMRIX_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release --log-level=WARNING >&2
cmake --build "$build" -j"${VEMRIX_JOBS:-$(nproc)}" --target vemrix vemrix-cli >&2
exec "$build/src/app/vemrix" "$@"
