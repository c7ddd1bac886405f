#!/usr/bin/env bash
# Creates a fresh Wine prefix for this run (WINEPREFIX from wine-env.sh) and sets it up for tests:
# no window manager delays, no crash dialog, addresses opened by our browser recorder.
#   wine-prefix.sh [--keep]   --keep reuses an existing prefix
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ "${1:-}" = --keep ] && [ -f "$WINEPREFIX/system.reg" ]; then exit 0; fi
WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX"
mkdir -p "$(dirname "$WINEPREFIX")"
"$QV590_WINE" wineboot -i >>"$QV590_WINE_LOG" 2>&1
reg_add() { "$QV590_WINE" reg add "$@" /f >>"$QV590_WINE_LOG" 2>&1; }
reg_add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N
reg_add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0
# winebrowser hands every opened address to this program (a Linux script that appends it to a file).
reg_add 'HKCU\Software\Wine\WineBrowser' /v Browsers /t REG_SZ /d "$QV590_ROOT/tests/fixtures/record-browser"
# The console is drawn in Arial; Liberation Sans (fonts-liberation) has the same metrics.
reg_add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ /d "Liberation Sans"
"$QV590_WINE" wineboot -s >>"$QV590_WINE_LOG" 2>&1 || true
WINEPREFIX=$WINEPREFIX wineserver -w
