#!/usr/bin/env bash
# Runs one Windows program under this project's Wine prefix (ctest's emulator for the Windows build).
source "$(dirname "$0")/wine-env.sh"
[ -n "${DISPLAY:-}" ] || { echo "wine-exec: no DISPLAY (start Xvfb first: scripts/with-display.sh)" >&2; exit 2; }
exec "$QV590_WINE" "$@" 2>>"$QV590_WINE_LOG"
