#!/usr/bin/env bash
# Takes docs/images/board.png: the office board in headless Chromium with four desks of an office in the middle
# of a morning, published to a mosquitto of its own and read through the WebSockets relay.
#   scripts/screenshot-board.sh [--out FILE]
source "$(dirname "$0")/preamble.sh"

out=docs/images/board.png
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=${2:?--out needs a file}; shift 2 ;;
    -h|--help) sed -n '2,4s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "screenshot-board.sh: unknown option $1 (try --help)" >&2; exit 2 ;;
  esac
done
scripts/install-deps.sh --check
mkdir -p "$(dirname "$out")"
node tests/board/shoot-board.js --demo --out "$out" --wait 4
