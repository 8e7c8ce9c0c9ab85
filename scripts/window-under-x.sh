#!/usr/bin/env bash
# The real window on a real X server (Xvfb with openbox): starts vemrix, starts Benchmark All
# with a click, minimises and restores the window while the run goes on, and takes
# screenshots into DIR (default: the current directory):
#   running.png    the window a few seconds into the run
#   restored.png   right after it was restored
#   later.png      some seconds later
#   asked.png      the screen after Quit (Ctrl+Q) during the run: the question to stop and close
# Fails unless each picture shows the window drawn (not black) and the status bar's progress
# moved between the pictures; and unless Quit, answered Yes, stops the run and closes the
# window without a report file section.
#   scripts/window-under-x.sh [--fit-only] [DIR]     (VEMRIX_PROGRAM: the vemrix to run)
# VEMRIX_X_SCREEN sets the screen (default 1280x900x24); QT_SCALE_FACTOR and QT_FONT_DPI
# pass on to the program. At every setting the window, frame and all, must fit the screen,
# opened and maximised (start.png, maximised.png); --fit-only stops after that check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fit_only=false
if [ "${1:-}" = "--fit-only" ]; then fit_only=true; shift; fi
out=$(realpath "${1:-.}")
screen=${VEMRIX_X_SCREEN:-1280x900x24}
program=${VEMRIX_PROGRAM:-${VEMRIX_BUILD_DIR:-$root/build}/src/app/vemrix}
for tool in Xvfb openbox xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (scripts/install-deps.sh run test)" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
Xvfb "$DISPLAY" -screen 0 "$screen" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The run writes its report files and settings into the scratch directory, not the user's.
cd "$work"
XDG_CONFIG_HOME="$work/config" "$program" >"$work/vemrix.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "^Vemrix Benchmark" 2>/dev/null | head -1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "$0: the window did not appear" >&2; cat "$work/vemrix.log" >&2; exit 1; }
sleep 1

shot() {  # shot NAME: the window with its frame
  import -frame -window "$window" "$out/$1.png"
}
frame() {  # frame FIELD: of the window with its frame, as xwininfo reports it
  xwininfo -id "$window" -frame | awk -v field="$1" -F: '$1 ~ field {gsub(/ /, "", $2); print $2}'
}
fits() {  # fits NAME: the window's frame lies on the screen
  local x y w h sw=${screen%%x*} rest=${screen#*x}
  local sh=${rest%%x*}
  x=$(frame "Absolute upper-left X") y=$(frame "Absolute upper-left Y")
  w=$(frame "^ *Width") h=$(frame "^ *Height")
  echo "$1: window ${w}x${h} at $x,$y on a ${sw}x${sh} screen"
  if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + w)) -gt "$sw" ] || [ $((y + h)) -gt "$sh" ]; then
    echo "$0: $1: the window does not fit the screen" >&2
    return 1
  fi
}

shot start
fits start.png
# Maximised by a double click on its title bar, as openbox does it.
xdotool mousemove "$(($(frame "Absolute upper-left X") + 60))" "$(($(frame "Absolute upper-left Y") + 8))" \
  click --repeat 2 --delay 80 1
sleep 1
shot maximised
fits maximised.png
if $fit_only; then
  xdotool key --window "$window" ctrl+q 2>/dev/null || true  # the clean-up ends it otherwise
  for _ in $(seq 100); do kill -0 "${pids[2]}" 2>/dev/null || break; sleep 0.1; done
  echo "pictures in $out"
  exit 0
fi
brightness() {  # mean brightness of a picture, 0 to 1
  convert "$1" -colorspace Gray -format "%[fx:mean]" info:
}
progress() {  # the status bar's strip of a picture, as a checksum
  convert "$1" -gravity South -crop 100%x4%+0+0 +repage -format "%#" info:
}

# Benchmark All: its button in the client area, below the menu bar.
xdotool mousemove --window "$window" 640 568 click 1
sleep 6
shot running
xdotool windowminimize "$window"
sleep 3
xdotool windowactivate "$window" 2>/dev/null || xdotool windowmap "$window"
sleep 1
shot restored
sleep 8
shot later
# Quit during the run: the window asks, Yes stops the run after its candidate and closes.
xdotool key --window "$window" ctrl+q
sleep 1
import -window root "$out/asked.png"  # the question is a window of its own
xdotool key y
for _ in $(seq 600); do kill -0 "${pids[2]}" 2>/dev/null || break; sleep 0.1; done
kill -0 "${pids[2]}" 2>/dev/null && { echo "$0: the window did not close" >&2; exit 1; }

status=0
for picture in running restored later; do
  level=$(brightness "$out/$picture.png")
  echo "$picture.png: mean brightness $level"
  awk -v level="$level" 'BEGIN { exit !(level > 0.3) }' || { echo "$0: $picture.png is dark" >&2; status=1; }
done
if [ "$(progress "$out/running.png")" = "$(progress "$out/later.png")" ]; then
  echo "$0: the status bar did not change between running.png and later.png" >&2
  status=1
fi
if ls "$work"/Vemrix_*_Benchmark_*.txt >/dev/null 2>&1; then
  echo "$0: the stopped run wrote a report file section" >&2
  status=1
fi
[ "$status" = 0 ] && echo "pictures in $out"
exit "$status"
