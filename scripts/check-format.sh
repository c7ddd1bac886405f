#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the tree differs from what .clang-format makes of it.
# With --fix it rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One clang-format over the whole tree (one per file takes minutes on a loaded machine); it names every place
# it would change as "FILE:LINE:COLUMN: error: code should be clang-formatted".
if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/  \1/p' <<<"$report" | sort -u)
  if [ -n "$unformatted" ]; then
    printf 'not formatted (scripts/check-format.sh --fix rewrites them):\n%s\n' "$unformatted" >&2
  else
    echo "$report" >&2
  fi
  exit 1
fi
echo "${#files[@]} files follow .clang-format"
