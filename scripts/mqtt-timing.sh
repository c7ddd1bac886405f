#!/usr/bin/env bash
# Prints how long Ringbook takes to handle a call with MQTT off, with the broker down, with a broker that
# never answers and with a running mosquitto, and how long it takes to close (tests/e2e/mqtt/mqtt_timing.cpp).
#   scripts/mqtt-timing.sh [CALLS]     default 10 calls per setting and round (3 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
if [ -z "${QV590_DISPLAY:-}" ]; then
  scripts/install-deps.sh --check
  exec scripts/with-display "$0" "$@"
fi
calls=${1:-10}
arch=$(scripts/windows-arch.sh)
export QV590_WINDOWS_ARCH=$arch
cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" -j2 --target mqtt_timing >/dev/null
export WINEPREFIX=$root/build/wine/perf-$arch
scripts/wine-prefix.sh --keep
source scripts/ports.sh
port=$(free_port)
PATH=$PATH:/usr/sbin mosquitto -p "$port" >/dev/null 2>&1 &
broker=$!
trap 'kill $broker 2>/dev/null || true' EXIT
scripts/wine-exec "build/$arch/bin/mqtt_timing.exe" "$calls" "$port" | tr -d '\r'
