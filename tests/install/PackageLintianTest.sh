#!/usr/bin/env bash
# The Debian package of the programs this build made, as lintian judges it: no error and no
# warning. The package is made with cpack from the build's own tree, so nothing is built
# again; without the package set of scripts/install-deps.sh (lintian, dpkg-shlibdeps) the
# test is skipped, as in CI, whose machines do not install it.
#   usage: PackageLintianTest.sh CPACK BUILD_DIR
set -uo pipefail
cpack=$1 build=$2
for tool in lintian dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "SKIP: $tool missing (scripts/install-deps.sh package installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack exited with $?"; exit 1; }
package=$(ls "$work"/vemrix_*.deb)
# Every tag is shown, the informational ones too; only errors and warnings fail the test.
lintian --info --display-info --fail-on error,warning "$package" ||
  { echo "FAIL: lintian finds errors or warnings in $(basename "$package")"; exit 1; }
echo "$(basename "$package") passes lintian"
