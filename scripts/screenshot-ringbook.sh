#!/usr/bin/env bash
# Takes docs/images/ringbook.png: Ringbook under Wine on a private Xvfb screen, with the virtual box,
# after one call from the box.
#   scripts/screenshot-ringbook.sh [--build-dir DIR]   (default: build/<arch Wine runs here>)
source "$(dirname "$0")/preamble.sh"

build=""
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build=${2:?--build-dir needs a folder}; shift 2 ;;
    -h|--help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "screenshot-ringbook.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
qv590_on_display check --private "$0" ${build:+--build-dir "$build"}

arch=$(scripts/windows-arch.sh)
build=$(realpath -m "${build:-build/$arch}")
echo "== building Ringbook, the box and its library ($arch) in $build"
cmake --preset "$arch" -B "$build" >/dev/null
cmake --build "$build" -j "$jobs" --target Ringbook qv590box QV590Device
export QV590_WINDOWS_ARCH=$arch
export WINEPREFIX=${WINEPREFIX:-$root/build/wine/screenshot-$arch}
scripts/wine-prefix.sh --keep

source scripts/wine-env.sh
source scripts/ports.sh
bin=$build/bin
work=$(mktemp -d)
export QV590_WINE_LOG=$work/wine.log
export QV590_BROWSER_LOG=$work/opened-addresses.log
export QV590_BOX_PORT=${QV590_BOX_PORT:-$(free_port)}
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k >/dev/null 2>&1 || true  # this prefix only (WINEPREFIX)
  rm -rf "$work"
}
trap cleanup EXIT

# Ringbook runs from a folder of its own, so its Log and url.usb stay out of the build.
cp "$bin/Ringbook.exe" "$bin/QV590Device.dll" "$work/"
printf '%s' 'http://crm.example/lookup' >"$work/url.usb"

wait_for() {  # wait_for TENTHS COMMAND...: retries COMMAND until it succeeds
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

"$QV590_WINE" "$bin/qv590box.exe" serve --port "$QV590_BOX_PORT" >"$work/box.log" 2>>"$QV590_WINE_LOG" &
pids+=($!)
wait_for 300 grep -q listening "$work/box.log" || { echo "the box did not start:" >&2; cat "$work/box.log" >&2; exit 1; }

(cd "$work" && exec "$QV590_WINE" Ringbook.exe 2>>"$QV590_WINE_LOG") &
pids+=($!)
scripts/window-shot.sh Ringbook.exe >/dev/null || { echo "Ringbook's window did not appear" >&2; exit 1; }
sleep 1  # the library reaches the box

"$QV590_WINE" "$bin/qv590box.exe" call 2 +15551234567 2>>"$QV590_WINE_LOG"
wait_for 300 compgen -G "$work/Log/*.txt" || { echo "no call was logged" >&2; exit 1; }
sleep 1  # the fields are painted

size=$(scripts/window-shot.sh Ringbook.exe docs/images/ringbook.png)
echo "== docs/images/ringbook.png (${size%%+*}); log file $(basename "$work"/Log/*.txt);" \
     "opened: $(cat "$QV590_BROWSER_LOG" 2>/dev/null || echo none)"
