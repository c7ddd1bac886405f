#!/usr/bin/env bash
# Prints the office board's figures (tests/board/figures.js): a line's ring to the board's tile, median and
# 90th percentile over 50 calls, beside the same message to a plain mosquitto_sub (the floor); and 20 desks,
# 80 lines, 100 line events a second for 60 s: how late the board shows them and its memory at the start and
# the end. Everything on 127.0.0.1: a mosquitto of its own, the WebSockets relay, headless Chromium.
#   scripts/board-figures.sh [--calls N] [--desks N] [--rate N] [--seconds N]
source "$(dirname "$0")/preamble.sh"
case ${1:-} in -h|--help) sed -n '2,6s/^# \{0,1\}//p' "$0"; exit 0 ;; esac
scripts/install-deps.sh --check
exec node tests/board/figures.js "$@"
