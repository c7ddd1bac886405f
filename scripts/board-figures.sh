#!/usr/bin/env bash
# Prints the office board's figures (tests/board/figures.js): a line's ring to the board's tile, median and
# 90th percentile over 50 calls, beside the same message to a plain mosquitto_sub (the floor); and 20 desks,
# 80 lines, 100 line events a second for 60 s: how late the board shows them and its memory at the start and
# the end. Everything on 127.0.0.1: a mosquitto of its own, the WebSockets relay, headless Chromium.
#   scripts/board-figures.sh [--calls N] [--desks N] [--rate N] [--seconds N]
# With --ringbook: the same ring to tile with a real desk instead of a publisher: the box's `call` command to
# the tile ringing (and showing the caller's number and name) through Ringbook under Wine, beside a plain
# mosquitto_sub printing the line's state and the call (tests/board/ringbook_figures.js; builds Ringbook).
#   scripts/board-figures.sh --ringbook [--calls N]
source "$(dirname "$0")/preamble.sh"
case ${1:-} in -h|--help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
if [ "${1:-}" = --ringbook ]; then
  qv590_on_display check "$0" "$@"
  shift
  arch=$(scripts/windows-arch.sh)
  export QV590_WINDOWS_ARCH=$arch
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" -j "$jobs" --target Ringbook QV590Device qv590box >/dev/null
  export WINEPREFIX=$root/build/wine/perf-$arch QV590_WINDOWS_BIN=$root/build/$arch/bin
  status=0
  node tests/board/ringbook_figures.js "$@" || status=$?
  wineserver -k >/dev/null 2>&1 || true
  exit $status
fi
scripts/install-deps.sh --check
exec node tests/board/figures.js "$@"
