#!/usr/bin/env bash
# Prints how long Ringbook takes to handle a call with MQTT off, with the broker down, with a broker that
# never answers and with a running mosquitto, and how long it takes to close (tests/e2e/mqtt/mqtt_timing.cpp).
#   scripts/mqtt-timing.sh [CALLS]     default 10 calls per setting and round (3 rounds)
source "$(dirname "$0")/preamble.sh"
qv590_on_display check "$0" "$@"
calls=${1:-10}
arch=$(scripts/windows-arch.sh)
export QV590_WINDOWS_ARCH=$arch
cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" -j "$jobs" --target mqtt_timing >/dev/null
export WINEPREFIX=$root/build/wine/perf-$arch
scripts/wine-prefix.sh --keep
source scripts/ports.sh
port=$(free_port)
PATH=$PATH:/usr/sbin mosquitto -p "$port" >/dev/null 2>&1 &
broker=$!
trap 'kill $broker 2>/dev/null || true' EXIT
scripts/wine-exec.sh "build/$arch/bin/mqtt_timing.exe" "$calls" "$port" | tr -d '\r'
