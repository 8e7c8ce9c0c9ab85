#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh [ctest arguments...]              e.g. scripts/test.sh -L unit
#   scripts/test.sh --sanitize [ctest arguments...]   the same under AddressSanitizer and
#                                                     UndefinedBehaviorSanitizer, in build-sanitize/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"

build="${VEMRIX_BUILD_DIR:-$root/build}"
config=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  build="${VEMRIX_BUILD_DIR:-$root/build-sanitize}"
  config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMRIX_SANITIZE=ON)
  # The fault guard turns SIGSEGV, SIGBUS, SIGILL and SIGFPE inside a candidate into
  # exceptions, so the sanitizer runtime must let the program's own handlers stand.
  export ASAN_OPTIONS="allow_user_segv_handler=1:handle_segv=1:handle_sigbus=1:handle_sigill=1:handle_sigfpe=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi

cmake -S "$root" -B "$build" "${config[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
