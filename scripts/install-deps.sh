#!/usr/bin/env bash
# Installs, with apt-get, only the build and test packages that are missing.
set -euo pipefail

packages=(
  g++ cmake make pkgconf
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libgl-dev libglx-dev libvulkan-dev
  fonts-dejavu-core fonts-dejavu-extra
  libmpfr-dev libgmp-dev libsleef-dev
  clang libclang-rt-14-dev
  xvfb xauth poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
