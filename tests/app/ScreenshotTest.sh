#!/usr/bin/env bash
# vemrix-screenshot draws the window only after its six runs have ended: its report shows
# every run's line, and the picture is a whole PNG of the window.
#   usage: ScreenshotTest.sh VEMRIX_SCREENSHOT
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

lines=$(cd "$work" && "$program" "$work/window.png") || fail "vemrix-screenshot exited with $?"
echo "$lines"
[ "$(grep -c . <<<"$lines")" = 6 ] || fail "not six report lines"
[ "$(grep -cP '\tPassed$' <<<"$lines")" = 2 ] || fail "not two validation lines"
[ "$(grep -cP '^Vemrix_\w+\t\w+\t[0-9A-F]\t[0-9]+\t[0-9]+\t[0-9]+$' <<<"$lines")" = 4 ] || fail "not four results"
[ "$(head -c 8 "$work/window.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "window.png is no PNG"
exit $((failures > 0))
