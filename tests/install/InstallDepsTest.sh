#!/usr/bin/env bash
# The package sets of install-deps.sh, listed with --print, so that nothing needs to be
# installed or removed: running the programs asks for none of the test, fuzz or packaging
# tools; Clang comes with the runtime of its own version; every package is one apt knows.
#   usage: InstallDepsTest.sh INSTALL_DEPS
set -uo pipefail
deps=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

run=$("$deps" --print run) || fail "--print run exited with $?"
for set in test fuzz package; do
  listed=$("$deps" --print $set) || fail "--print $set exited with $?"
  for package in $listed; do
    grep -qxF "$package" <<<"$run" && fail "the run set holds $package of the $set set"
  done
done
for package in g++ cmake qt6-base-dev qt6-svg-dev libcli11-dev nlohmann-json3-dev libmpfr-dev; do
  grep -qxF "$package" <<<"$run" || fail "the run set lacks $package"
done
"$deps" --print unknown >/dev/null 2>&1 && fail "an unknown set was accepted"

# Clang and its runtime (sanitizers, libFuzzer) must be of one LLVM version. One apt-cache
# call each, since every call reads the whole package cache.
if command -v apt-cache >/dev/null && apt-cache show clang >/dev/null 2>&1; then
  fuzz=$("$deps" --print fuzz)
  # Each package with the first versioned Clang package it depends on (clang -> clang-14),
  # or itself when it is versioned already.
  versions=$(apt-cache depends $fuzz 2>/dev/null | awk '
    /^[^ ]/ { package = $1; version[package] = package ~ /-[0-9]+(-dev)?$/ ? package : "" }
    /^  Depends: (clang|libclang-rt)-[0-9]+(-dev)?$/ { if (version[package] == "") version[package] = $2 }
    END { for (p in version) { v = version[p]; gsub(/[^0-9]+/, " ", v); split(v, n, " "); print (n[1] == "" ? "unknown" : n[1]) } }' | sort -u)
  [ "$(wc -l <<<"$versions")" -eq 1 ] && [ -n "$versions" ] \
    || fail "the fuzz set's Clang and runtime are not of one LLVM version: $(echo $versions)"
  known=$(apt-cache policy $("$deps" --print run test fuzz package) 2>/dev/null | awk '
    /^[^ ].*:$/ { package = substr($1, 1, length($1) - 1) }
    /^  Candidate:/ && $2 != "(none)" { print package }')
  for package in $("$deps" --print run test fuzz package); do
    grep -qxF "$package" <<<"$known" || fail "apt knows no package $package"
  done
else
  echo "note: no apt package lists; versions and names not checked"
fi

[ $failures -eq 0 ] && echo "the package sets are as needed"
exit $((failures > 0))
