#!/usr/bin/env bash
# Output that cannot be written fails the run: standard output and --out on a full device, an
# --out place that cannot be written found before the work, an --out that names an input, and
# a reader of standard error that goes away. The devices are written by an unprivileged user,
# so that a fault here can never write one as root.
#   usage: OutputErrorsTest.sh VEMRIX_CLI VEMRIX
set -uo pipefail
cli=$1 gui=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
chmod 0777 "$scratch"
trap 'rm -rf "$scratch"' EXIT
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
expect_exit() {  # code, description, command...
  local want=$1 what=$2
  shift 2
  "$@" >"$scratch/out" 2>"$scratch/err"
  local got=$?
  [ "$got" = "$want" ] || fail "$what: exit $got, not $want ($(head -c 300 "$scratch/err"))"
}

# --- a full device: standard output and --out, for both programs ------------------------------
expect_exit 1 "list --format json > /dev/full" as_nobody bash -c "'$cli' list --format json > /dev/full"
grep -q "vemrix-cli" "$scratch/err" || fail "no message for a full standard output"
expect_exit 1 "list --out /dev/full" as_nobody "$cli" list --format csv --out /dev/full --out -
expect_exit 1 "vemrix-cli --help > /dev/full" as_nobody bash -c "'$cli' --help > /dev/full"
expect_exit 1 "vemrix --help > /dev/full" as_nobody bash -c "'$gui' --help > /dev/full"
grep -q "write error" "$scratch/err" || fail "vemrix --help > /dev/full says nothing"
expect_exit 0 "list --out /dev/null" as_nobody "$cli" list --out /dev/null
[ -s "$scratch/out" ] || fail "list --out /dev/null lost the table on standard output"

# --- places checked before the work; an empty name is a wrong command line -------------------
expect_exit 1 "bench into a missing directory" "$cli" bench Double --out "$scratch/no-dir/x.csv"
grep -q "no-dir/x.csv" "$scratch/err" || fail "the missing place is not named"
grep -q "Benchmark\|%" "$scratch/err" && fail "bench started its work before finding its --out unwritable"
expect_exit 2 "--out ''" "$cli" list --out ""

# --- an --out that names an input is refused, and the input kept ------------------------------
"$cli" accuracy Single "std::complex<float>" --inputs 20 --set data --shard 1/2 --out "$scratch/p1.csv" >/dev/null ||
  fail "shard 1"
"$cli" accuracy Single "std::complex<float>" --inputs 20 --set data --shard 2/2 --out "$scratch/p2.csv" >/dev/null ||
  fail "shard 2"
cp "$scratch/p1.csv" "$scratch/p1.kept"
ln -s p1.csv "$scratch/link.csv"
for same in "$scratch/p1.csv" "$scratch/link.csv" "$scratch/../$(basename "$scratch")/p1.csv"; do
  expect_exit 2 "merge --out $same" "$cli" accuracy --merge "$scratch/p1.csv" "$scratch/p2.csv" --out "$same"
  cmp -s "$scratch/p1.csv" "$scratch/p1.kept" || fail "merge --out $same replaced the shard"
done
expect_exit 0 "merge into a new file" "$cli" accuracy --merge "$scratch/p1.csv" "$scratch/p2.csv" --out "$scratch/all.csv"

# --- a reader of standard error that goes away before the --out is written ------------------
"$cli" accuracy Single "std::complex<float>" --inputs 2000 --out "$scratch/run.json" 2>&1 >/dev/null | head -c 0
[ -s "$scratch/run.json" ] || fail "the --out file was not written after standard error's reader went away"

echo "$failures failure(s)"
[ "$failures" = 0 ]
