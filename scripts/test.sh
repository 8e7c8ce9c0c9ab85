#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh [ctest arguments...]              e.g. scripts/test.sh -L unit
#   scripts/test.sh --sanitize [ctest arguments...]   the same under AddressSanitizer and
#                                                     UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --fuzz [ctest arguments...]       the libFuzzer targets, a few seconds each,
#                                                     built with Clang in build-fuzz/
# VEMRIX_BUILD_DIR chooses the build directory, VEMRIX_JOBS the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

build="${VEMRIX_BUILD_DIR:-$root/build}"
sets=(run test)
config=(-DCMAKE_BUILD_TYPE=Release -DVEMRIX_BUILD_TESTS=ON)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build="${VEMRIX_BUILD_DIR:-$root/build-sanitize}"
  # Optimised without debug information: the sanitizers' reports name the functions, and
  # the build stays quick enough to run on every CI pass.
  config=(-DCMAKE_BUILD_TYPE=Release -DVEMRIX_BUILD_TESTS=ON -DVEMRIX_SANITIZE=ON)
  # The signal settings the fault guard needs are compiled into every program
  # (__asan_default_options in src/platform/FaultGuard.cpp), so that a program of this build
  # run by hand behaves as it does here.
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
elif [ "${1:-}" = "--fuzz" ]; then
  shift
  build="${VEMRIX_BUILD_DIR:-$root/build-fuzz}"
  sets=(run fuzz)
  config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMRIX_FUZZ=ON
          -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi

"$root/scripts/install-deps.sh" "${sets[@]}"
cmake -S "$root" -B "$build" "${config[@]}" >/dev/null
cmake --build "$build" -j"${VEMRIX_JOBS:-$(nproc)}"
cd "$build"
# Two more test processes than processors: the end-to-end validation spends most of its
# time in the control-word checks' waits, which need no processor.
ctest --output-on-failure -j"$(( $(nproc) + 2 ))" "$@"
