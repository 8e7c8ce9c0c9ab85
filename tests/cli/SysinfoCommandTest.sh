#!/usr/bin/env bash
# vemrix-cli sysinfo: a recorded dump, malformed dumps, and this machine's processor as the
# kernel sees it. Exit 1 when any check fails; otherwise 77 (skipped) when this machine's
# vendor has no expectations here, so that its part did not run, and 0.
#   usage: SysinfoCommandTest.sh VEMRIX_CLI DUMP_DIR PROGRAM_VERSION
set -uo pipefail
cli=$1 dumps=$2 version=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_line() {  # output, exact line
  grep -qxF -- "$2" <<<"$1" || fail "missing line '$2'"
}

# --- a recorded Skylake: family 6 with extended model 4 --------------------------------------
out=$("$cli" sysinfo --cpuid-dump "$dumps/intel-406e3-skylake.txt") || fail "sysinfo with a dump exited with $?"
echo "$out"
expect_line "$out" "Vendor: Intel (4)"
expect_line "$out" "Signature: 0x000406E3"
expect_line "$out" "Family: 6"
expect_line "$out" "Model: 78"
expect_line "$out" "BaseModel: 14"
expect_line "$out" "L2CacheSize: 256"
expect_line "$out" "Features: pfFPU pfTSC pfCX8 pfSEP pfCMOV pfMMX pfFXSR pfSSE pfSSE2 pfSSE3 pfMONITOR pfCX16 pfX64"
expect_line "$out" "BenchTarget: Blended_SSE2 (4)"
expect_line "$out" "CpuFileTag: Blended_SSE2_Intel_F6_M78"
expect_line "$out" "BenchmarkFileName: Vemrix_${version}_Benchmark_Blended_SSE2_Intel_F6_M78.txt"
expect_line "$out" "GetVendorFeatureText: Intel MMX SSE SSE2 SSE3"
expect_line "$out" "GetProgramVersion: $version"
grep -qx "GetCpuDescription: Intel(R) Core(TM) i7-6500U CPU @ 2.50GHz (GenuineIntel, type 0, family 6, model 4E, stepping 3), [0-9]*[.,][0-9] MHz, 4 logical CPUs, 2 CPU cores, 1 physical CPUs" <<<"$out" \
  || fail "GetCpuDescription of the Skylake dump"

# --- the same processor in the layout with CPUID and MSR register sections per processor ---
sections=$("$cli" sysinfo --cpuid-dump "$dumps/intel-406e3-skylake-register-sections.txt") \
  || fail "sysinfo with a dump of register sections exited with $?"
[ "$(grep -v '^GetCpuDescription' <<<"$sections")" = "$(grep -v '^GetCpuDescription' <<<"$out")" ] \
  || fail "the dump of register sections does not describe the processor as its base layout does"

# --- wrong input: exit code 2 and a message naming the place -------------------------------
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'CPUID 00000000: 00000001-756E6547-6C65746E-49656E69\n\nCPUID 00000001: 00000633-00000000-0080FBFF\n' >"$scratch/bad.txt"
expect_failure() {  # expected stderr fragment, arguments...
  local fragment=$1; shift
  err=$("$cli" sysinfo "$@" 2>&1 >/dev/null); rc=$?
  [ $rc -eq 2 ] || fail "sysinfo $* exited with $rc, not 2"
  grep -qF -- "$fragment" <<<"$err" || fail "sysinfo $*: message '$err' lacks '$fragment'"
}
expect_failure "$scratch/bad.txt:3: not a CPUID register line" --cpuid-dump "$scratch/bad.txt"
expect_failure "$scratch/missing.txt: cannot be opened" --cpuid-dump "$scratch/missing.txt"
expect_failure "--cpuid-dump: 1 required" --cpuid-dump
expect_failure "$scratch: cannot be read: Is a directory" --cpuid-dump "$scratch"
expect_failure "argument was not expected: extra" extra
# A FIFO is read from its writer, and one without a writer is given up on, not waited for.
mkfifo "$scratch/fifo"
cat "$dumps/intel-406e3-skylake.txt" >"$scratch/fifo" &
fed=$(timeout 60 "$cli" sysinfo --cpuid-dump "$scratch/fifo") || fail "sysinfo with a dump from a FIFO exited with $?"
wait
[ "$(grep -v '^GetCpuDescription' <<<"$fed")" = "$(grep -v '^GetCpuDescription' <<<"$out")" ] \
  || fail "the dump read from a FIFO does not describe the processor as the file does"
err=$(timeout 60 "$cli" sysinfo --cpuid-dump "$scratch/fifo" 2>&1 >/dev/null); rc=$?
[ $rc -eq 2 ] || fail "sysinfo on a FIFO without a writer exited with $rc, not 2"
grep -qF -- "$scratch/fifo: cannot be opened: a FIFO that no program wrote to within 2 seconds" <<<"$err" \
  || fail "sysinfo on a FIFO without a writer: message '$err'"

# --- this machine, checked against /proc/cpuinfo ------------------------------------------
# Last, and the only part that can be skipped: it needs a vendor it has expectations for.
cpuinfo_field() { awk -F': *' -v key="$1" '$1 ~ "^"key"[ \t]*$" { print $2; exit }' /proc/cpuinfo; }
vendor_id=$(cpuinfo_field vendor_id)
family=$(cpuinfo_field "cpu family")
model=$(cpuinfo_field model)
case $vendor_id in
  GenuineIntel) vendor=Intel; number=4 ;;
  AuthenticAMD) vendor=AMD; number=1 ;;
  CentaurHauls) vendor="Centaur (VIA)"; number=2 ;;
  *) vendor= ;;
esac
if [ -z "$vendor" ]; then
  host_skipped="no expectation for vendor '$vendor_id'"
else
  out=$("$cli" sysinfo) || fail "sysinfo exited with $?"
  echo "$out"
  expect_line "$out" "Vendor: $vendor ($number)"
  expect_line "$out" "Family: $family"
  expect_line "$out" "Model: $model"
  grep -q "^GetCpuDescription: .*($vendor_id, type [0-9A-F], family [0-9A-F]*, model [0-9A-F]*, stepping [0-9A-F]), [0-9]*[.,][0-9] MHz" <<<"$out" \
    || fail "GetCpuDescription does not describe a $vendor_id processor"
  # Every x86-64 processor has SSE2, so unless it is one of the named cores its target is
  # the generic SSE2 one and the file names follow from vendor, family and model.
  if [[ ($vendor = Intel && (($family = 6 && ($model = 13 || $model = 14)) || ($family = 15 && ($model -lt 3 || $model = 6)))) ||
        ($vendor = AMD && $family = 15) ]]; then
    echo "note: a named core; target not checked"
  else
    tag="Blended_SSE2_${vendor}_F${family}_M${model}"
    expect_line "$out" "BenchTarget: Blended_SSE2 (4)"
    expect_line "$out" "CpuFileTag: $tag"
    expect_line "$out" "ValidationFileName: Vemrix_${version}_Validation_${tag}.txt"
    expect_line "$out" "BenchmarkFileName: Vemrix_${version}_Benchmark_${tag}.txt"
    expect_line "$out" "ResultsFileName: Vemrix_${version}_Results_${tag}.txt"
  fi
fi

if [ $failures -gt 0 ]; then exit 1; fi
if [ -n "${host_skipped:-}" ]; then
  echo "SKIP: the checks of this machine: $host_skipped; every other check passed"
  exit 77
fi
echo "all sysinfo command checks passed"
