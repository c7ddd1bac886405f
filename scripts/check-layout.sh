#!/usr/bin/env bash
# Fails, naming the file and the include, when code of a folder includes a folder it must not depend on: each
# folder depends only on the folders below it (the table). Folders not in the table are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."
# folder (its files, not its subfolders'): the folders its code may include from, besides its own
declare -A allowed=(
  [base]=""
  [device]="base"
  [mqtt]="base"
  [win32]="base"
  [console]="base device"
  [logger/core]="base device"
  [logger/settings]="base"
  [logger/tls]=""
  [logger/phonebook]="base logger/settings"
  [logger/desk]="base device mqtt logger/core logger/settings"
  [logger/history]="base device logger/core logger/settings"
)
status=0
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file _ include; do
    target=${include#*\"}
    target=${target%%\"*}
    ok=false
    for prefix in "$folder" ${allowed[$folder]}; do
      case $target in "$prefix"/*) ok=true ;; esac
    done
    # A bare name is a file of the same folder (generated tables).
    case $target in */*) ;; *) ok=true ;; esac
    if ! $ok; then
      echo "$file includes $target: $folder may include only from: $folder ${allowed[$folder]}" >&2
      status=1
    fi
  done < <(git grep -n '^#include "' -- ":(glob)$folder/*.cpp" ":(glob)$folder/*.h" ":(glob)$folder/*.inc" || true)
done
exit $status
