#!/usr/bin/env bash
# Runs every test: installs what is missing, builds incrementally, then one ctest run over
#   - the portable code's unit tests, built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   - the Windows build's tests (library exports, end-to-end under Wine and Xvfb with the virtual box).
# The PE32 programs are always built; the Wine tests run the build this host can execute
# (scripts/windows-arch.sh). Extra arguments go to ctest (for example -R console -V).
source "$(dirname "$0")/preamble.sh"
qv590_on_display install "$0" "$@"

arch=$(scripts/windows-arch.sh)
export QV590_WINDOWS_ARCH=$arch

step() { printf '\n== %s\n' "$*"; }
step "native build with sanitizers"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
builds=build/native-asan
step "Windows build (win32, PE32)"
wine_tests=OFF; [ "$arch" = win32 ] && wine_tests=ON
cmake --preset win32 -DQV590_WINE_TESTS=$wine_tests >/dev/null
cmake --build --preset win32 -j "$jobs"
builds+=";build/win32"
if [ "$arch" != win32 ]; then
  step "Windows build ($arch): this host cannot run 32-bit x86 code, so Wine runs this one"
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" -j "$jobs"
  builds+=";build/$arch"
fi
# One ctest run over every build, so the output ends with one summary (the test tree of tests/all).
cmake -S tests/all -B build/all -DQV590_TEST_BUILDS="$builds" >/dev/null

step "tests"
export WINEPREFIX=$root/build/wine/test-$arch
scripts/wine-prefix.sh
output=build/all/last-run.txt
set +e
ctest --test-dir build/all --output-on-failure -j "$jobs" "$@" 2>&1 | tee "$output"
rc=${PIPESTATUS[0]}
set -e
# ctest counts a test that skipped itself as passed; here a skip means a test did not do its work: it fails.
if [ "$rc" = 0 ] && grep -Eq '\(Skipped\)[[:space:]]*$' "$output"; then
  printf '\n== the tests above that were skipped fail the run\n' >&2
  rc=1
fi
wineserver -k >/dev/null 2>&1 || true
exit $rc
