#!/usr/bin/env bash
# Installs with apt-get the packages of the named sets that are missing; needs root, or sudo.
#   scripts/install-deps.sh run            what scripts/run.sh needs: compiler, CMake, Qt and
#                                          the libraries the programs link, the window's fonts
#   scripts/install-deps.sh run test       and what the tests add (scripts/test.sh)
#   scripts/install-deps.sh run fuzz       and Clang with its runtime (scripts/test.sh --fuzz)
#   scripts/install-deps.sh run package    and the .deb tools (scripts/package.sh)
#   scripts/install-deps.sh --print SET... lists the sets' packages, one a line; installs nothing
set -euo pipefail

declare -A sets=(
  [run]="g++ cmake make pkgconf libfmt-dev
         qt6-base-dev qt6-svg-dev libgl-dev libglx-dev libvulkan-dev
         libcli11-dev nlohmann-json3-dev libre2-dev libmpfr-dev libgmp-dev libsleef-dev libboost-math-dev
         fonts-dejavu-core fonts-dejavu-extra"
  # pdftotext and pdfinfo read the printed report; the validators check the desktop entry and
  # the metainfo; help2man makes the manual pages that the install test looks for; an X
  # server, a window manager, xdotool and ImageMagick run the window for
  # scripts/window-under-x.sh; clang-format checks the sources' layout; GNU parallel runs the
  # README's sharded accuracy plan; headless Chromium opens the HTML pages.
  [test]="googletest libgtest-dev libgmock-dev libbenchmark-dev
          poppler-utils desktop-file-utils appstream help2man clang-format
          xvfb openbox xdotool imagemagick parallel chromium"
  # Debian's default Clang and the runtime of that same version (sanitizers, libFuzzer).
  [fuzz]="clang libclang-rt-dev"
  # dpkg-shlibdeps (in dpkg-dev) needs file to find the programs' libraries; lintian checks the
  # package (it brings many packages, so only this set has it).
  [package]="help2man dpkg-dev file lintian"
)

usage() {
  echo "usage: $0 [--print] {run|test|fuzz|package}..." >&2
  exit 2
}

print=false
if [ "${1:-}" = "--print" ]; then
  print=true
  shift
fi
[ $# -gt 0 ] || usage
packages=()
for set in "$@"; do
  [ -n "${sets[$set]+given}" ] || usage
  read -r -a listed <<<"$(echo ${sets[$set]})"
  packages+=("${listed[@]}")
done

if $print; then
  printf '%s\n' "${packages[@]}" | awk '!seen[$0]++'
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "$0: installing ${missing[*]} needs root or sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
echo "Installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# apt's report goes with the message above: a script's standard output is its result.
"${sudo_cmd[@]}" apt-get update -qq >&2
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
