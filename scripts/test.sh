#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
#   scripts/test.sh [ctest arguments...]              e.g. scripts/test.sh -L unit
#   scripts/test.sh --sanitize [ctest arguments...]   the same under AddressSanitizer and
#                                                     UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --fuzz [ctest arguments...]       the libFuzzer targets, a few seconds each,
#                                                     built with Clang in build-fuzz/
# The builds are the presets release, sanitize and fuzz of CMakePresets.json. VEMRIX_BUILD_DIR
# chooses the build directory, VEMRIX_JOBS the build's parallel jobs; VEMRIX_WARNINGS_AS_ERRORS=ON
# makes every compiler warning fail the build (CI's release pass), OFF or unset lets it pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

preset=release
sets=(run test)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  preset=sanitize
  # The signal settings the fault guard needs are compiled into every program
  # (__asan_default_options in src/platform/FaultGuard.cpp), so that a program of this build
  # run by hand behaves as it does here.
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
elif [ "${1:-}" = "--fuzz" ]; then
  shift
  preset=fuzz
  sets=(run fuzz)
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
declare -A default_dirs=([release]=build [sanitize]=build-sanitize [fuzz]=build-fuzz)
build="${VEMRIX_BUILD_DIR:-$root/${default_dirs[$preset]}}"

# A directory holds one kind of build: reconfiguring a release build as a sanitizer build
# would leave objects of both behind and rebuild everything at each switch.
configured=$(sed -n 's/^VEMRIX_PRESET:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$configured" ] && [ "$configured" != "$preset" ]; then
  echo "$build holds the $configured build; choose another VEMRIX_BUILD_DIR for the $preset build" >&2
  exit 2
fi

"$root/scripts/install-deps.sh" "${sets[@]}"
cmake --preset "$preset" -S "$root" -B "$build" \
  -DCMAKE_COMPILE_WARNING_AS_ERROR="${VEMRIX_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
# The build's report on standard error, so that standard output holds the tests' alone.
cmake --build "$build" -j"${VEMRIX_JOBS:-$(nproc)}" >&2
cd "$build"
# Two more test processes than processors: the end-to-end validation spends most of its
# time in the control-word checks' waits, which need no processor.
ctest --output-on-failure -j"$(( $(nproc) + 2 ))" "$@"
