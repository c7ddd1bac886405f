#!/usr/bin/env bash
# Builds the release archive for Windows users (PE32 programs, our QV590Device.dll, the virtual box, guide).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset win32 -DQV590_WINE_TESTS=OFF >/dev/null
cmake --build --preset win32 -j "$(nproc)" --target package
ls -l build/win32/package/*.zip
