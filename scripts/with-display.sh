#!/usr/bin/env bash
# Runs a command with an X display, the one way the scripts get one: the caller's display, or a private Xvfb
# screen started for the command and ended after it (with --private always a private one, so nothing else
# shows in a picture). The command sees QV590_DISPLAY=shared or private; a script runs itself on a display by
#   [ -n "${QV590_DISPLAY:-}" ] || exec scripts/with-display.sh "$0" "$@"
# Xvfb picks a free display number itself (-displayfd): parallel runs never race for one, as xvfb-run -a can.
set -euo pipefail
private=false
if [ "${1:-}" = --private ]; then private=true; shift; fi
if ! $private && [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  QV590_DISPLAY=shared exec "$@"
fi
command -v Xvfb >/dev/null || { echo "with-display: no display and no Xvfb (scripts/install-deps.sh installs it)" >&2; exit 2; }
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$number"' EXIT
for _ in $(seq 100); do [ -s "$number" ] && break; sleep 0.1; done
[ -s "$number" ] || { echo "with-display: Xvfb did not start" >&2; exit 2; }
DISPLAY=":$(cat "$number")"
export DISPLAY QV590_DISPLAY=private
"$@"
