#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as their validators read them.
#   usage: DesktopDataTest.sh DESKTOP_ENTRY METAINFO
set -uo pipefail
entry=$1 metainfo=$2
for tool in desktop-file-validate appstreamcli; do
  command -v $tool >/dev/null || { echo "SKIP: $tool missing (scripts/install-deps.sh test installs it)"; exit 77; }
done
failures=0
desktop-file-validate "$entry" || { echo "FAIL: desktop-file-validate $entry"; failures=$((failures + 1)); }
appstreamcli validate --no-net "$metainfo" || { echo "FAIL: appstreamcli validate $metainfo"; failures=$((failures + 1)); }
# The metainfo launches the entry by its file name, and both carry the same id.
grep -qF "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" \
  || { echo "FAIL: the metainfo does not launch $(basename "$entry")"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && echo "desktop entry and metainfo are valid"
exit $((failures > 0))
