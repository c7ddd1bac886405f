#!/usr/bin/env bash
# Prints how long Ringbook takes to handle a call with MQTT off, with the broker down, with a broker that
# never answers and with a running mosquitto, plain and over TLS (a test authority and a certificate for
# localhost made here with openssl), and how long it takes to close (tests/e2e/mqtt/mqtt_timing.cpp).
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
tls_port=$(free_port)
certs=$(mktemp -d)
broker=""
trap 'kill $broker 2>/dev/null || true; rm -rf "$certs"' EXIT
(
  cd "$certs"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Timing CA"
  openssl req -newkey rsa:2048 -nodes -keyout broker.key -out broker.csr -subj "/CN=localhost"
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' > broker.ext
  openssl x509 -req -in broker.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile broker.ext -out broker.pem
) >/dev/null 2>&1
printf 'user root\nlistener %s 127.0.0.1\nallow_anonymous true\nlistener %s 127.0.0.1\ncertfile %s\nkeyfile %s\n' \
  "$port" "$tls_port" "$certs/broker.pem" "$certs/broker.key" > "$certs/mosquitto.conf"
PATH=$PATH:/usr/sbin mosquitto -c "$certs/mosquitto.conf" >/dev/null 2>&1 &
broker=$!
scripts/wine-exec.sh "build/$arch/bin/mqtt_timing.exe" "$calls" "$port" "$tls_port" "Z:${certs//\//\\}\\ca.pem" | tr -d '\r'
