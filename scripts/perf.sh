#!/usr/bin/env bash
# Prints the performance figures, each next to its floor measured in the same run, then all of them as one
# table (docs/PERFORMANCE.md keeps the latest, dated):
#   1. events applied per second by the console's logic (native benchmark) vs a plain array
#   2. sizes of the PE32 release files vs a bare Win32 program built the same way (bare.exe)
#   3. start-up, process start until the window is painted with its content: console and Ringbook
#   4. a burst of 10,000 events until the console's list view shows the last
#   5. caller ID from the box until the logger's address reaches the browser
#   6. keystroke in Ringbook's "Open URL:" field until url.usb is saved, vs a direct write of the same bytes
#   7. working set after a short run with calls; private memory (host side) of the idle programs in 8
#   8. idle: processor time and wake-ups (voluntary context switches) over a quiet stretch
#   9. Ringbook.exe /history beside 100,000 calls in 12 month files until "Call history" shows its rows painted
#  9b. the same window opened in a Ringbook already running beside those calls: by its tray menu's item "Call
#      history" and by a second start "Ringbook.exe /history", the first opening and a later one
#  10. caller ID until field 1003 shows the log file, history on against history off (interleaved)
# Floors are bare Win32 programs (perf/floor.cpp) with the same manifest, Wine, display and device library.
# Time figures are medians; ratios are ours / floor. Nothing here fails on speed: it prints.
# Options: --quick (fewer repetitions).
source "$(dirname "$0")/preamble.sh"
quick=false; [ "${1:-}" = --quick ] && quick=true
qv590_on_display check "$0" "$@"
arch=$(scripts/windows-arch.sh)
export QV590_WINDOWS_ARCH=$arch
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
row() { echo "| $1 | $2 | $3 | $4 |" >>"$summary"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
run() { scripts/wine-exec.sh "$@" | tr -d '\r'; }
field() { sed -n "s/.*$1 \([0-9.]*\).*/\1/p"; }  # the number after a label
kib() { awk -v b="$1" 'BEGIN { printf "%.0f KB", b / 1024 }'; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"

echo "== 1. OnDeviceMsg, native"
if $quick; then bench=$(scripts/bench.sh --benchmark_repetitions=3 2>/dev/null | tail -1)
else bench=$(scripts/bench.sh 2>/dev/null | tail -1); fi
echo "$bench"
row "OnDeviceMsg, native (M events/s)" "$(echo "$bench" | sed -n 's/OnDeviceMsg: \([0-9.]*\) M.*/\1/p')" \
  "$(echo "$bench" | sed -n 's/.*floor: \([0-9.]*\) M.*/\1/p')" \
  "$(echo "$bench" | sed -n 's/.*(time per event): \([0-9.]*\).*/\1/p')"

echo "== 2. sizes of the PE32 release files"
shipped="QV590Demo Ringbook QV590Device qv590box qv590_floor qv590_form_floor qv590_bare"
for preset in win32 "$arch"; do
  cmake --preset "$preset" >/dev/null
  # shellcheck disable=SC2086
  cmake --build --preset "$preset" -j "$jobs" --target $shipped $([ "$preset" = "$arch" ] && echo qv590_perf_driver) >/dev/null
done
floor_size=$(stat -c %s build/win32/bin/bare.exe)
echo "size: bare.exe (a window with a list view, built the same way) $floor_size bytes"
for f in QV590Demo.exe Ringbook.exe QV590Device.dll qv590box.exe; do
  size=$(stat -c %s "build/win32/bin/$f")
  echo "size: $f $size bytes ($(kib "$size")), $(ratio "$size" "$floor_size") x the bare program"
  row "\`$f\` size, PE32 release" "$(kib "$size")" "$(kib "$floor_size")" "$(ratio "$size" "$floor_size")"
done

export WINEPREFIX=$root/build/wine/perf-$arch
scripts/wine-prefix.sh --keep
mkdir -p build/perf
export QV590_BROWSER_LOG=$root/build/perf/browser.log
export QV590_BROWSER_LOG_WIN="Z:$(echo "$QV590_BROWSER_LOG" | tr / '\\')"
: >"$QV590_BROWSER_LOG"
bin=build/$arch/bin
calls=100 runs=15 keys=200 idle=30
$quick && { calls=20 runs=5 keys=50 idle=10; }

echo "== 3. start-up until the window is painted with its content (median of $runs, interleaved)"
out=$(run "$bin/perf_driver.exe" startup "$runs"); echo "$out"
for name in console console-listview Ringbook; do
  line=$(echo "$out" | grep "^startup $name:")
  label=$name; [ "$name" = console-listview ] && label="console, floor with the list view only"
  row "start-up: $label (ms)" "$(echo "$line" | field "ours median")" "$(echo "$line" | field "floor median")" \
    "$(echo "$line" | field "ratio")"
done

echo "== 4. burst of 10000 events until the last cell shows"
floor=$(run "$bin/floor.exe" listview 10000 | field "in")
line=$(run "$bin/perf_driver.exe" burst 10000); echo "$line"
ours=$(echo "$line" | field "shown in")
echo "burst: ours ${ours} ms, floor ${floor} ms, ratio $(ratio "$ours" "$floor")"
row "burst of 10,000 events (ms)" "$ours" "$floor" "$(ratio "$ours" "$floor")"

echo "== 5. caller ID until the address reaches the browser ($calls calls)"
line=$(run "$bin/perf_driver.exe" caller "$calls"); echo "$line"
row "caller ID to ShellExecute, median (ms)" "$(echo "$line" | field "ours median")" \
  "$(echo "$line" | field "floor median")" "$(echo "$line" | sed -n 's/.*ratio \([0-9.]*\) .*/\1/p')"

echo "== 6. keystroke in \"Open URL:\" until url.usb is saved ($keys keystrokes each, interleaved)"
line=$(run "$bin/perf_driver.exe" urlsave "$keys"); echo "$line"
row "Ringbook keystroke to url.usb saved, median (ms)" "$(echo "$line" | field "ours median")" \
  "$(echo "$line" | field "direct write median")" "$(echo "$line" | field "ratio")"
echo "where a save's time goes (the same bytes written $keys times each way, interleaved, no window):"
save_dir=$(mktemp -d)
costs=$(run "$bin/floor.exe" savecost "Z:$(echo "$save_dir" | tr / '\\')" "$keys")
rm -rf "$save_dir"
echo "$costs"
direct=$(echo "$costs" | grep "direct write" | field "median")
for way in "temporary + rename" "temporary + flush + rename" "temporary + flush + MoveFileEx"; do
  cost=$(echo "$costs" | grep "$way median" | field "median")
  row "url.usb save alone: $way (ms)" "$cost" "$direct" "$(ratio "$cost" "$direct")"
done

echo "== 7. memory after 20 calls"
run "$bin/perf_driver.exe" memory

echo "== 9. \"Call history\" opened with 100,000 calls until its rows are painted (median of $((runs / 2)))"
line=$(run "$bin/perf_driver.exe" history $((runs / 2)) | tee /dev/stderr | grep "^history window:")
row "\"Call history\" with 100,000 calls, start to rows painted (ms)" "$(echo "$line" | field "ours median")" \
  "$(echo "$line" | field "floor median")" "$(echo "$line" | field "ratio")"

echo "== 9b. \"Call history\" opened in the running Ringbook with 100,000 calls until its rows are painted" \
  "(median of $((runs / 2)), interleaved)"
out=$(run "$bin/perf_driver.exe" histopen $((runs / 2))); echo "$out"
for way in "tray menu" "second start"; do
  for when in first again; do
    line=$(echo "$out" | grep "^history open, $way, $when:")
    label="first opening"; [ "$when" = again ] && label="opened again"
    row "\"Call history\" in running Ringbook, 100,000 calls, $way, $label (ms)" \
      "$(echo "$line" | field "ours median")" "$(echo "$line" | field "floor median")" "$(echo "$line" | field "ratio")"
  done
done

echo "== 10. caller ID to field 1003, history on and off ($calls calls per setting and round, 3 rounds)"
out=$(run "$bin/perf_driver.exe" historycall $((calls / 3))); echo "$out"
off=$(echo "$out" | grep "history off" | field "median")
on=$(echo "$out" | grep "empty ringbook.ini" | field "median")
row "caller ID to field 1003, history on vs off, median (ms)" "$on" "$off" "$(ratio "$on" "$off")"

echo "== 8. idle over $idle s: processor time and wake-ups"
# Per process: utime+stime (clock ticks) and voluntary context switches (each one a wait that ended) of all its
# threads. Summed over the processes found at the start only, so one that comes or goes cannot skew it.
ours() {  # the Wine processes of this run's prefix whose command line starts with the program $1
  local pid
  for pid in $(pgrep -f "^[^ ]*$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && echo -n "$pid "
  done
  return 0
}
usage() {
  local ticks=0 switches=0 pid task
  for pid in $1; do
    for task in /proc/$pid/task/*; do
      [ -r "$task/stat" ] || continue
      ticks=$((ticks + $(awk '{ print $14 + $15 }' "$task/stat" 2>/dev/null || echo 0)))
      switches=$((switches + $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$task/status" 2>/dev/null || echo 0)))
    done
  done
  echo "$ticks $switches"
}
source scripts/ports.sh
QV590_BOX_PORT=$(free_port)
export QV590_BOX_PORT
scripts/wine-exec.sh "$bin/qv590box.exe" serve --port $QV590_BOX_PORT >/dev/null &
sleep 2
work=$(mktemp -d); cp "$bin/Ringbook.exe" "$bin/QV590Device.dll" "$work/"
scripts/wine-exec.sh "$bin/QV590Demo.exe" >/dev/null &
scripts/wine-exec.sh "$work/Ringbook.exe" >/dev/null &
scripts/wine-exec.sh "$bin/floor.exe" window >/dev/null &
scripts/wine-exec.sh "$bin/floor.exe" tray "Z:$(echo "$work" | tr / '\\')" >/dev/null &
sleep 5
private_kib() {  # private (clean + dirty) memory of the one process whose command line has $1, from the host
  awk '/^Private_(Clean|Dirty):/ { total += $2 } END { print total + 0 }' "/proc/$(ours "$1" | cut -d' ' -f1)/smaps_rollup"
}
for pair in "QV590Demo.exe:floor.exe window" "Ringbook.exe:floor.exe tray"; do
  ours=$(private_kib "${pair%%:*}") floor=$(private_kib "${pair#*:}")
  echo "memory: ${pair%%:*} private $ours KiB; floor (${pair#*:}) $floor KiB; ratio $(ratio "$ours" "$floor")"
  row "private memory: ${pair%%.exe*} (KiB)" "$ours" "$floor" "$(ratio "$ours" "$floor")"
done
hz=$(getconf CLK_TCK)
declare -A pids before woke
names=("QV590Demo.exe" "Ringbook.exe" "qv590box.exe" "floor.exe window")
for name in "${names[@]}"; do
  pids[$name]=$(ours "$name")
  before[$name]=$(usage "${pids[$name]}")
done
sleep "$idle"
for name in "${names[@]}"; do
  read -r ticks0 switches0 <<<"${before[$name]}"
  read -r ticks1 switches1 <<<"$(usage "${pids[$name]}")"
  echo "idle: $name $(( (ticks1 - ticks0) * 1000 / hz )) ms of processor time, $((switches1 - switches0)) wake-ups" \
    "in $idle s (processes: ${pids[$name]})"
  woke[$name]=$((switches1 - switches0))
done
# An idle Wine process wakes on its own (Wine's service threads): the idle bare window is the floor.
row "\`qv590box\` idle, wake-ups in $idle s" "${woke[qv590box.exe]}" "${woke[floor.exe window]}" \
  "$(ratio "${woke[qv590box.exe]}" "${woke[floor.exe window]}")"
wineserver -k >/dev/null 2>&1 || true
rm -rf "$work"

echo
echo "== table ($(date -u +%Y-%m-%d), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end)"
echo "| figure | ours | floor | ours / floor |"
echo "|---|---|---|---|"
cat "$summary"
