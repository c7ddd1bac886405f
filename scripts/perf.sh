#!/usr/bin/env bash
# Prints the performance figures, each next to its floor measured in the same run:
#   1. events applied per second by the console's logic (native benchmark) vs a plain array
#   2. a burst of events from the box until the console's list view shows the last, vs a bare list view
#   3. caller ID from the box until the logger's address reaches the browser, vs a bare program
#   4. start-up until the window shows its four rows, vs a bare window with a list view
#   5. processor time used while idle for 30 s (console, logger, box)
#   6. peak memory and file sizes
# Nothing here fails on speed: it prints.  Options: --quick (fewer repetitions).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
quick=false; [ "${1:-}" = --quick ] && quick=true
scripts/install-deps.sh
arch=$(scripts/windows-arch.sh)
export QV590_WINDOWS_ARCH=$arch

echo "== 1. OnDeviceMsg, native"
if $quick; then scripts/bench.sh --benchmark_repetitions=3 2>/dev/null | tail -1
else scripts/bench.sh 2>/dev/null | tail -1; fi

cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" -j "$(nproc)" >/dev/null
export WINEPREFIX=$root/build/wine/perf-$arch
scripts/wine-prefix.sh --keep
mkdir -p build/perf
export QV590_BROWSER_LOG=$root/build/perf/browser.log
export QV590_BROWSER_LOG_WIN="Z:$(echo "$QV590_BROWSER_LOG" | tr / '\\')"
: >"$QV590_BROWSER_LOG"
bin=build/$arch/bin
calls=100 runs=10 idle=30
$quick && { calls=20 runs=3 idle=10; }

scripts/with-display bash -s "$bin" "$calls" "$runs" "$idle" <<'RUN'
set -euo pipefail
bin=$1 calls=$2 runs=$3 idle=$4
run() { scripts/wine-exec "$@" | tr -d '\r'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== 2. burst of 10000 events until the last cell shows"
floor=$(run "$bin/floor.exe" listview 10000 | sed -n 's/.* in \([0-9.]*\) ms/\1/p')
ours_line=$(run "$bin/perf_driver.exe" burst 10000)
ours=$(echo "$ours_line" | sed -n 's/.* in \([0-9.]*\) ms.*/\1/p')
echo "$ours_line"
echo "burst: ours ${ours} ms, floor ${floor} ms, ratio $(ratio "$ours" "$floor") (aim <= 1.5)"

echo "== 3. caller ID until the address reaches the browser ($calls calls)"
run "$bin/perf_driver.exe" caller "$calls"

echo "== 4. start-up until four rows show (median of $runs)"
run "$bin/perf_driver.exe" startup "$runs"

echo "== 5. idle processor time over $idle s (aim < 10 ms each)"
ticks() {  # utime+stime of every thread of the processes whose command line has $1, in clock ticks
  local total=0
  for pid in $(pgrep -f "$1"); do
    for stat in /proc/$pid/task/*/stat; do
      total=$((total + $(awk '{ print $14 + $15 }' "$stat" 2>/dev/null || echo 0)))
    done
  done
  echo $total
}
export QV590_BOX_PORT=45977
scripts/wine-exec "$bin/qv590box.exe" serve --port $QV590_BOX_PORT >/dev/null &
sleep 2
work=$(mktemp -d); cp "$bin/Ringbook.exe" "$bin/QV590Device.dll" "$work/"
scripts/wine-exec "$bin/QV590Demo.exe" >/dev/null &
scripts/wine-exec "$work/Ringbook.exe" >/dev/null &
sleep 5
hz=$(getconf CLK_TCK)
declare -A before
for name in QV590Demo.exe Ringbook.exe qv590box.exe; do before[$name]=$(ticks "$name"); done
sleep "$idle"
for name in QV590Demo.exe Ringbook.exe qv590box.exe; do
  used=$(( $(ticks "$name") - ${before[$name]} ))
  echo "idle: $name $((used * 1000 / hz)) ms of processor time in $idle s"
done
echo "== 6. memory and sizes"
for name in QV590Demo.exe Ringbook.exe qv590box.exe; do
  pid=$(pgrep -f "$name" | head -1 || true)
  [ -n "$pid" ] && echo "memory: $name peak resident (Wine process, all of it) $(awk '/VmHWM/ { print $2 " " $3 }' /proc/$pid/status)"
done
run "$bin/perf_driver.exe" memory
wineserver -k >/dev/null 2>&1 || true
rm -rf "$work"
RUN
for dir in build/win32/bin "build/$arch/bin"; do
  [ -d "$dir" ] || continue
  for f in QV590Demo.exe Ringbook.exe QV590Device.dll qv590box.exe; do
    [ -f "$dir/$f" ] && echo "size: $dir/$f $(stat -c %s "$dir/$f") bytes"
  done
done
