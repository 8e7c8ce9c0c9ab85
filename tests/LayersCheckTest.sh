#!/usr/bin/env bash
# scripts/check-layers.sh on copies of src/, each with one fault planted: the check must pass
# the copy as it is and fail each planted fault, naming it.
#   usage: LayersCheckTest.sh SOURCE_ROOT
set -uo pipefail
root=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# plant NAME EXPECTED COMMAND...: runs COMMAND in a fresh copy's src/, then the check.
plant() {
  local name=$1 expected=$2
  shift 2
  rm -rf "$scratch/src" && cp -r "$root/src" "$scratch/src"
  (cd "$scratch/src" && "$@")
  local output rc
  output=$(bash "$root/scripts/check-layers.sh" "$scratch" 2>&1)
  rc=$?
  if [ -z "$expected" ]; then
    [ $rc -eq 0 ] || { echo "FAIL: $name: the check fails: $output"; failures=$((failures + 1)); }
  elif [ $rc -eq 0 ] || ! grep -qF -- "$expected" <<<"$output"; then
    echo "FAIL: $name: expected a failure naming '$expected', got (exit $rc): $output"
    failures=$((failures + 1))
  fi
}
append() { echo "$2" >>"$1"; }

plant "the tree as it is" "" true
# Closes no cycle: nothing below includes candidates/ back.
plant "an upward include" "candidates/CandidateRegistry.h" \
  append candidates/CandidateRegistry.h '#include "report/RunView.h"'
plant "an include from the bottom floor up to the top one" "platform/Files.h" \
  append platform/Files.h '#include "app/MainUnit.h"'
plant "a folder on no floor" "src/extra stands on no floor" \
  bash -c 'mkdir extra && echo "#include \"numeric/Precision.h\"" >extra/Extra.h'
plant "a cycle within one floor" "include cycle" \
  bash -c 'echo "#include \"benchmark/BenchData.h\"" >>validation/ValidationRuns.cpp &&
           echo "#include \"validation/ValidationRuns.h\"" >>benchmark/BenchData.cpp'
plant "one floor's folders including each other one way" "" \
  append validation/ValidationRuns.cpp '#include "benchmark/BenchData.h"'

[ $failures -eq 0 ] && echo "the layer check passes the tree and fails each planted fault"
exit $((failures > 0))
