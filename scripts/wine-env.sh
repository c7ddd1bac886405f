# Sourced: the environment for running this project's Windows programs under Wine.
#   QV590_WINDOWS_ARCH  win32 or win64 (default: what scripts/windows-arch.sh finds)
#   WINEPREFIX          default build/wine/<arch>; a private prefix per test run
#   QV590_WINE_LOCALE   the locale the programs run in (default C.UTF-8)
_qv590_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
QV590_ROOT=$(cd "$_qv590_scripts/.." && pwd)
export QV590_WINDOWS_ARCH=${QV590_WINDOWS_ARCH:-$("$_qv590_scripts/windows-arch.sh")}
export WINEPREFIX=${WINEPREFIX:-$QV590_ROOT/build/wine/$QV590_WINDOWS_ARCH}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
# The locale Wine takes its ANSI code page from; QV590_WINE_LOCALE picks another (ja_JP.UTF-8: code page 932).
export LANG=${QV590_WINE_LOCALE:-C.UTF-8} LC_ALL=${QV590_WINE_LOCALE:-C.UTF-8}
if [ "$QV590_WINDOWS_ARCH" = win64 ]; then
  export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
  QV590_WINE=/usr/lib/wine/wine64
else
  export WINEARCH=win32
  QV590_WINE=/usr/lib/wine/wine
fi
export QV590_WINE
# Wine's own messages go here, not to the caller's stderr (ctest would wait on it).
export QV590_WINE_LOG=${QV590_WINE_LOG:-$WINEPREFIX.log}
