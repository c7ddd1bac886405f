# Sourced first by every script a person runs: strict mode, the repository's root as the working folder
# ($root), and the one rule for build parallelism: $jobs, from QV590_JOBS, else every core. Compiler cache
# hits work across clones of the repository, whatever folder they are in.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
jobs=${QV590_JOBS:-$(nproc)}
export CCACHE_BASEDIR=$root

# qv590_on_display install|check [--private] SCRIPT ARGS...: unless the script already runs on a display,
# installs what is missing (install) or names it (check), then runs SCRIPT again with a display
# (scripts/with-display.sh); QV590_DISPLAY tells the second run which one it got.
qv590_on_display() {
  [ -z "${QV590_DISPLAY:-}" ] || return 0
  local install=$1
  shift
  if [ "$install" = install ]; then scripts/install-deps.sh; else scripts/install-deps.sh --check; fi
  exec scripts/with-display.sh "$@"
}
