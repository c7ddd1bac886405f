#!/usr/bin/env bash
# Folders that misbehave for Ringbook's end-to-end tests (run as root):
#   full/               a small tmpfs; the test installs Ringbook there and fills what is left
#   readonly/app/Log    a read-only mount holding one earlier call log (root writes through chmod, not a mount)
# Usage: fault-folders.sh setup|cleanup [ROOT]   (ROOT default /tmp/qv590-fault-folders)
set -euo pipefail
root=${2:-/tmp/qv590-fault-folders}

cleanup() {
  for mounted in "$root/readonly/app/Log" "$root/full"; do
    if mountpoint -q "$mounted"; then umount "$mounted"; fi
  done
  rm -rf "$root"
}

setup() {
  cleanup
  mkdir -p "$root/full" "$root/readonly/app/Log"
  # Room for the program and its library, which the test copies in before filling the rest.
  mount -t tmpfs -o size=16m qv590-full "$root/full"
  printf 'Line:01|call:111' >"$root/readonly/app/Log/call-01-01-01-200000(0)SS.txt"
  mount --bind "$root/readonly/app/Log" "$root/readonly/app/Log"
  mount -o remount,bind,ro "$root/readonly/app/Log"
}

case ${1:-} in
  setup) setup ;;
  cleanup) cleanup ;;
  *) echo "usage: $0 setup|cleanup [ROOT]" >&2; exit 2 ;;
esac
