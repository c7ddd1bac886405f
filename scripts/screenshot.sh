#!/usr/bin/env bash
# Takes the README's picture of QV590Demo: the virtual box and the console on a private Xvfb screen, a few
# calls on the lines, then a picture of the console's window into docs/images/qv590demo.png.
#   screenshot.sh [OUTPUT.png]
# QV590_BUILD_DIR picks an existing Windows build (default: the preset build Wine can run here, built if needed).
source "$(dirname "$0")/preamble.sh"
qv590_on_display check --private "$0" "$@"
output=$(realpath -m "${1:-docs/images/qv590demo.png}")

export QV590_WINDOWS_ARCH=${QV590_WINDOWS_ARCH:-$(scripts/windows-arch.sh)}
build=${QV590_BUILD_DIR:-build/$QV590_WINDOWS_ARCH}
if [ -z "${QV590_BUILD_DIR:-}" ]; then
  cmake --preset "$QV590_WINDOWS_ARCH" >/dev/null
  cmake --build "$build" -j "$jobs" --target QV590Demo QV590Device qv590box
fi
bin=$(realpath "$build/bin")
for file in QV590Demo.exe QV590Device.dll qv590box.exe; do
  [ -f "$bin/$file" ] || { echo "screenshot: $bin/$file is missing" >&2; exit 1; }
done

export WINEPREFIX=${WINEPREFIX:-$root/build/wine/screenshot-$QV590_WINDOWS_ARCH}
scripts/wine-prefix.sh --keep
source scripts/wine-env.sh
source scripts/ports.sh
export QV590_BOX_PORT=${QV590_BOX_PORT:-$(free_port)}
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

cd "$bin"
box() { "$root/scripts/wine-exec.sh" qv590box.exe "$@" >/dev/null; }
"$root/scripts/wine-exec.sh" qv590box.exe serve >/dev/null &
for _ in $(seq 50); do box status 2>/dev/null && break; sleep 0.2; done
"$root/scripts/wine-exec.sh" QV590Demo.exe &
sleep 3
box call 1 +15551234567; box answer 1; box talk 1 42; box digits 1 0123456; box collateral 1 789
box call 2 +4930123456
box call 3 5550199; box missed 3
sleep 2
"$root/scripts/window-shot.sh" QV590Demo.exe "$output" >/dev/null
echo "screenshot: $output"
