#!/usr/bin/env bash
# Builds and runs the system: the virtual box playing its demo calls on all four lines, with the console
# (QV590Demo.exe) and the logger (Ringbook.exe) under Wine, when they have been built. A local MQTT broker
# (mosquitto) takes Ringbook's calls, and mosquitto_sub shows them arriving; the office board (board/) reads
# them in a browser through a WebSockets relay in front of that broker.
#   scripts/run.sh [--seconds N]
# With a display it runs until Ctrl+C (or N seconds). Without one it runs on a private Xvfb screen for
# N seconds (default 30), takes screenshots and says where they, the logs and the opened addresses went.
source "$(dirname "$0")/preamble.sh"

seconds=""
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "run.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
if [ -n "$seconds" ] && ! [[ $seconds =~ ^[0-9]+$ ]]; then echo "run.sh: --seconds takes whole seconds" >&2; exit 2; fi
qv590_on_display install "$0" ${seconds:+--seconds "$seconds"}
headless=false
if [ "$QV590_DISPLAY" = private ]; then headless=true; seconds=${seconds:-30}; fi

arch=$(scripts/windows-arch.sh)
echo "== building the box (native) and the Windows programs ($arch)"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs" --target qv590box
cmake --preset "$arch" >/dev/null
cmake --build --preset "$arch" -j "$jobs"
export QV590_WINDOWS_ARCH=$arch
source scripts/wine-env.sh
source scripts/ports.sh
echo "== Wine prefix $WINEPREFIX"
scripts/wine-prefix.sh --keep

bin=$root/build/$QV590_WINDOWS_ARCH/bin
out=$root/build/run
mkdir -p "$out"
export QV590_WINE_LOG=$out/wine.log
export QV590_BROWSER_LOG=$out/opened-addresses.log

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k >/dev/null 2>&1 || true  # this run's prefix only (WINEPREFIX)
}
trap cleanup EXIT
trap 'exit 130' INT TERM

build/native/virtual_box/qv590box >"$out/box.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q listening "$out/box.log" 2>/dev/null && break; sleep 0.1; done
if ! grep -q listening "$out/box.log"; then
  echo "run.sh: the box did not start (is its port taken? set QV590_BOX_PORT):" >&2
  cat "$out/box.log" >&2
  exit 1
fi
echo "== box: $(head -1 "$out/box.log"), playing the demo calls"

# The example screen-pop page, served on the loopback address; Ringbook opens it for every call unless it has
# an address of its own already.
page_port=$QV590_PAGE_PORT
python3 -m http.server "$page_port" --bind 127.0.0.1 --directory "$root/examples" >"$out/page-server.log" 2>&1 &
pids+=($!)
if [ ! -f "$bin/url.usb" ]; then
  printf '%s' "http://127.0.0.1:$page_port/screen-pop/index.html" >"$bin/url.usb"
fi
echo "== example page: http://127.0.0.1:$page_port/screen-pop/index.html (Ringbook's setting: $bin/url.usb)"

# Calls on every desk: a broker on the loopback address, Ringbook's ringbook.ini pointing at it (unless the
# folder holds one of the user's own), and a subscriber that writes down everything published.
mqtt_port=$QV590_MQTT_PORT
ini_mark="; written by scripts/run.sh"
if command -v mosquitto >/dev/null || [ -x /usr/sbin/mosquitto ]; then
  PATH=$PATH:/usr/sbin mosquitto -p "$mqtt_port" >"$out/broker.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do mosquitto_sub -p "$mqtt_port" -t probe -W 1 -E >/dev/null 2>&1 && break; sleep 0.1; done
  mosquitto_sub -h 127.0.0.1 -p "$mqtt_port" -t 'qv590/#' -v >"$out/mqtt-messages.log" 2>&1 &
  pids+=($!)
  if [ ! -f "$bin/ringbook.ini" ] || grep -qF "$ini_mark" "$bin/ringbook.ini"; then
    printf '%s\r\n[mqtt]\r\nbroker=127.0.0.1:%s\r\ndesk=run\r\n' "$ini_mark" "$mqtt_port" >"$bin/ringbook.ini"
  fi
  echo "== MQTT broker: 127.0.0.1:$mqtt_port (Ringbook's settings: $bin/ringbook.ini)"
  # The office board: its page laid out as the release lays it out (the mqtt bundle beside it), and the relay
  # that gives this broker, which has no WebSockets listener, one on 127.0.0.1.
  board_port=$QV590_BOARD_PORT
  mkdir -p "$out/board"
  cp board/index.html board/board.js board/board.css board/board-checks.js board/board-settings.js \
     board/node_modules/mqtt/dist/mqtt.min.js "$out/board/"
  node board/relay.js --listen "$board_port" --broker "$mqtt_port" >"$out/board-relay.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do grep -q "relay listening" "$out/board-relay.log" 2>/dev/null && break; sleep 0.1; done
  if grep -q "relay listening" "$out/board-relay.log"; then
    board_broker=ws://127.0.0.1:$board_port
    echo "== office board: file://$out/board/index.html?broker=$board_broker (relay: $out/board-relay.log)"
    if $headless; then
      # Open from the start, so that it sees the run's calls arrive (they are not retained); its screenshot
      # is taken at the end of the run.
      rm -f "$out/screenshot-board.png"
      node tests/board/shoot-board.js --broker "$board_broker" --out "$out/screenshot-board.png" \
        --wait "$seconds" >"$out/board-shot.log" 2>&1 &
      board_shot=$!
      pids+=($board_shot)
    fi
  else
    echo "== the office board's relay did not start (is port $board_port taken? set QV590_BOARD_PORT):"
    sed 's/^/  /' "$out/board-relay.log"
  fi
else
  echo "== mosquitto is not installed: no MQTT broker (scripts/install-deps.sh installs it)"
fi

for program in QV590Demo.exe Ringbook.exe; do
  if [ -f "$bin/$program" ]; then
    (cd "$bin" && exec "$QV590_WINE" "$program" 2>>"$QV590_WINE_LOG") &
    pids+=($!)
    echo "== started $program"
  else
    echo "== $program is not built yet; skipped"
  fi
done

shots=()
shoot() {
  local shot=$out/screenshot-$1.png
  import -window root "$shot" 2>/dev/null && shots+=("$shot")
}

if [ -n "$seconds" ]; then
  first=$(( seconds < 8 ? seconds / 2 : 6 ))
  sleep "$first"
  ! $headless || shoot "${first}s"
  sleep $(( seconds - first ))
  ! $headless || shoot "${seconds}s"
  if [ -n "${board_shot:-}" ]; then
    if wait "$board_shot" && [ -f "$out/screenshot-board.png" ]; then
      shots+=("$out/screenshot-board.png")
    else
      echo "== no screenshot of the office board: $(tail -1 "$out/board-shot.log")"
    fi
  fi
else
  echo "== running; Ctrl+C ends"
  wait "${pids[0]}"
fi

if $headless; then
  echo "== ran headless for ${seconds}s"
  for shot in "${shots[@]}"; do echo "screenshot:        $shot"; done
  echo "box log:           $out/box.log"
  echo "Wine log:          $out/wine.log"
  echo "opened addresses:  $QV590_BROWSER_LOG$( [ -s "$QV590_BROWSER_LOG" ] && echo " ($(wc -l <"$QV590_BROWSER_LOG") lines)")"
  echo "logger call logs:  $bin/Log"
  if [ -f "$out/mqtt-messages.log" ]; then
    echo "MQTT messages:     $out/mqtt-messages.log ($(grep -c '' "$out/mqtt-messages.log") messages), the last ones:"
    tail -5 "$out/mqtt-messages.log" | sed 's/^/  /'
  fi
fi
