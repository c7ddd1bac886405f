#!/usr/bin/env bash
# Saves a picture of a Windows program's window under Wine, cut from the screen at the window's own place and
# size (so no script repeats where a program puts its window):
#   window-shot PROGRAM.exe [OUTPUT.png]   the program's largest top-level window; waits up to 30 s for it
# Prints the window's rectangle (WxH+X+Y); without OUTPUT it only waits for the window.
set -euo pipefail
program=$1 output=${2:-}
# Wine names each X window's class after its program, in lower case.
class=$(tr '[:upper:]' '[:lower:]' <<<"$program")
window_id() {
  xwininfo -root -tree | awk -v class="(\"$class\"" '
    index($0, class) {
      for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+x[0-9]+[+-]/) { split($i, size, /[x+-]/); break }
      if (size[1] * size[2] > best) { best = size[1] * size[2]; id = $1 }
    }
    END { if (best > 1) print id }'
}
id=""
for _ in $(seq 300); do
  id=$(window_id)
  [ -z "$id" ] || break
  sleep 0.1
done
[ -n "$id" ] || { echo "window-shot: no window of $program on $DISPLAY" >&2; exit 1; }
geometry=$(xwininfo -id "$id")
x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$geometry")
y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$geometry")
w=$(awk '/Width:/ { print $2 }' <<<"$geometry")
h=$(awk '/Height:/ { print $2 }' <<<"$geometry")
if [ -n "$output" ]; then
  mkdir -p "$(dirname "$output")"
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$output"
fi
echo "${w}x${h}+${x}+${y}"
