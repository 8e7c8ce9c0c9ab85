#!/usr/bin/env bash
# cmake --install into a scratch DESTDIR: every file where a Linux desktop and man look for
# it, the desktop entry naming an installed program and icon, and the installed programs
# running from there without a display.   usage: InstalledProgramsTest.sh CMAKE BUILD_DIR VERSION
set -uo pipefail
cmake=$1 build=$2 version=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR="$destdir" "$cmake" --install "$build" --prefix /usr >/dev/null || fail "cmake --install exited with $?"
usr=$destdir/usr

for file in bin/vemrix bin/vemrix-cli \
            share/applications/org.vemrix.Bench.desktop \
            share/icons/hicolor/scalable/apps/org.vemrix.Bench.svg \
            share/metainfo/org.vemrix.Bench.metainfo.xml \
            share/man/man1/vemrix.1.gz share/man/man1/vemrix-cli.1.gz \
            share/doc/vemrix/copyright share/doc/vemrix/changelog.gz; do
  [ -s "$usr/$file" ] || fail "not installed: $file"
done
for program in vemrix vemrix-cli; do
  [ -x "$usr/bin/$program" ] || fail "$program is not executable"
done

entry=$usr/share/applications/org.vemrix.Bench.desktop
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -x "$usr/bin/$exec_program" ] || fail "the desktop entry starts '$exec_program', which is not installed"
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the desktop entry's icon '$icon' is not installed"

# Each manual page is that program's: its name, version, and options only its help lists;
# vemrix's also says which files and environment variables it uses.
vemrix_page=$(gzip -dc "$usr/share/man/man1/vemrix.1.gz") cli_page=$(gzip -dc "$usr/share/man/man1/vemrix-cli.1.gz")
grep -q '^\.TH VEMRIX "1" .* "vemrix '"$version"'"' <<<"$vemrix_page" || fail "vemrix.1 heading"
grep -q '^\.TH VEMRIX-CLI "1" .* "vemrix-cli '"$version"'"' <<<"$cli_page" || fail "vemrix-cli.1 heading"
for text in 'Run Benchmark All once' '^\.SH FILES' 'Vemrix/vemrix\.conf' '\.lock' '^\.SH ENVIRONMENT' \
            'WAYLAND_DISPLAY' 'QT_QPA_PLATFORM' 'VEMRIX_\*'; do
  grep -q -- "$text" <<<"$vemrix_page" || fail "vemrix.1 lacks $text"
done
for option in 'no\\-wait' 'cpuid\\-dump' 'precision\\-control' 'Command bench:'; do
  grep -q -- "$option" <<<"$cli_page" || fail "vemrix-cli.1 lacks $option"
done
# The copyright file in Debian's machine-readable form, under the licence of LICENSE.
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$usr/share/doc/vemrix/copyright" &&
  grep -q '^License: Expat$' "$usr/share/doc/vemrix/copyright" || fail "copyright is not machine-readable"
[[ $(gzip -dc "$usr/share/doc/vemrix/changelog.gz") == "vemrix ($version) "* ]] || fail "changelog.gz is not of version $version"

# The installed programs, as a user without a display starts them from the installed place.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
out=$(cd "$destdir" && run "$usr/bin/vemrix" --version) || fail "vemrix --version exited with $?"
[ "$out" = "vemrix $version" ] || fail "vemrix --version printed '$out'"
out=$(cd "$destdir" && run "$usr/bin/vemrix" --help) || fail "vemrix --help exited with $?"
[[ $out == "Usage: vemrix [options]"* ]] || fail "vemrix --help printed '$out'"
out=$(cd "$destdir" && run "$usr/bin/vemrix-cli" --version) || fail "vemrix-cli --version exited with $?"
[ "$out" = "vemrix-cli $version" ] || fail "vemrix-cli --version printed '$out'"
out=$(cd "$destdir" && run "$usr/bin/vemrix-cli" eval Double Vemrix_TOV_IA32_1 1 0 1 0) || fail "vemrix-cli eval exited with $?"
[[ $out == $'Amplitude\t2\t0x4000000000000000\nPhase\t0\t0x0000000000000000\nCorrectly rounded amplitude\t2\t'* ]] ||
  fail "vemrix-cli eval printed '$out'"

[ $failures -eq 0 ] && echo "the installed files and programs are in place"
exit $((failures > 0))
