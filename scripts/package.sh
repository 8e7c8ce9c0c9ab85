#!/usr/bin/env bash
# Installs what packaging needs (the run and package sets of install-deps.sh), builds the
# programs and their manual pages (Release, no tests) in build-package/, and writes the Debian
# package vemrix_<version>_<architecture>.deb into the current directory. Install it with
#   sudo apt install ./vemrix_2.0.0_amd64.deb
# VEMRIX_BUILD_DIR chooses the build directory, VEMRIX_JOBS the build's parallel jobs. The
# installation and the build report on standard error; standard output holds only the
# package's path, as every script here keeps its result apart from its log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run package >&2
build="${VEMRIX_BUILD_DIR:-$root/build-package}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVEMRIX_BUILD_TESTS=OFF --log-level=WARNING >&2
cmake --build "$build" -j"${VEMRIX_JOBS:-$(nproc)}" >&2
# The package holds what the install rules list; the manual pages are among them only when
# help2man was found, which the package set makes sure of.
[ -f "$build/man/vemrix.1.gz" ] && [ -f "$build/man/vemrix-cli.1.gz" ] || {
  echo "$0: the manual pages were not made" >&2
  exit 1
}
(cd "$build" && cpack -G DEB >&2)
package=$(cd "$build" && ls vemrix_*.deb)
mv "$build/$package" .
echo "$PWD/$package"
