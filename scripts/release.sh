#!/usr/bin/env bash
# Builds what Windows users get, in build/win32/package/: the release archive (PE32 programs, our
# QV590Device.dll, the virtual box, guide) and the per-user MSI package QV590-<version>-win32.msi.
# Where this host's Wine runs the 64-bit build (scripts/windows-arch.sh), also the same package for it,
# build/win64/package/QV590-<version>-win64.msi.
source "$(dirname "$0")/preamble.sh"
scripts/install-deps.sh --check
cmake --preset win32 -DQV590_WINE_TESTS=OFF >/dev/null
cmake --build --preset win32 -j "$jobs" --target package msi
packages=(build/win32/package/*.zip build/win32/package/*.msi)
if [ "$(scripts/windows-arch.sh)" = win64 ]; then
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 -j "$jobs" --target msi
  packages+=(build/win64/package/*.msi)
fi
ls -l "${packages[@]}"
