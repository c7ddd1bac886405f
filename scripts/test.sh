#!/usr/bin/env bash
# Runs every test: installs what is missing, builds incrementally, then one ctest run over
#   - the portable code's unit tests, built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   - the Windows build's tests (library exports, end-to-end under Wine and Xvfb with the virtual box).
# The PE32 programs are always built; the Wine tests run the build this host can execute
# (scripts/windows-arch.sh). Extra arguments go to ctest (for example -R console -V).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
arch=$(scripts/windows-arch.sh)
export QV590_WINDOWS_ARCH=$arch
jobs=${QV590_JOBS:-$(nproc)}
# Compiler cache hits across clones of the repository, whatever folder they are in.
export CCACHE_BASEDIR=$root

step() { printf '\n== %s\n' "$*"; }
step "native build with sanitizers"
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
step "Windows build (win32, PE32)"
wine_tests=OFF; [ "$arch" = win32 ] && wine_tests=ON
cmake --preset win32 -DQV590_WINE_TESTS=$wine_tests >/dev/null
cmake --build --preset win32 -j "$jobs"
if [ "$arch" != win32 ]; then
  step "Windows build ($arch): this host cannot run 32-bit x86 code, so Wine runs this one"
  cmake --preset "$arch" >/dev/null
  cmake --build --preset "$arch" -j "$jobs"
fi

# One ctest run over both builds, so the output ends with one summary.
mkdir -p build/all
cat >build/all/CTestTestfile.cmake <<CTEST
subdirs("$root/build/native-asan")
subdirs("$root/build/win32")
CTEST
[ "$arch" = win32 ] || echo "subdirs(\"$root/build/$arch\")" >>build/all/CTestTestfile.cmake

step "tests"
export WINEPREFIX=$root/build/wine/test-$arch
exec scripts/with-display bash -c '
  set -e
  scripts/wine-prefix.sh
  cd build/all
  rc=0
  ctest --output-on-failure -j "'"$jobs"'" "$@" || rc=$?
  wineserver -k >/dev/null 2>&1 || true
  exit $rc' test-run "$@"
