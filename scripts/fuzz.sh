#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz, clang) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS per target, default 60]. Corpora stay in the build folder between runs;
# a crash leaves its input under <build>/artifacts/<target>/ and makes the script fail.
source "$(dirname "$0")/preamble.sh"
scripts/install-deps.sh --check
seconds=${1:-60}
build=${QV590_BUILD_DIR:-build/fuzz}

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$jobs"

# Every fuzz target of the tree (fuzz/ and its folders).
mapfile -t programs < <(find "$build/fuzz" -maxdepth 2 -type f -perm -u+x \( -name '*_fuzz' -o -name '*_fuzzer' \) | sort)
[ ${#programs[@]} -gt 0 ] || { echo "no fuzz targets built under $build/fuzz"; exit 1; }

status=0
for program in "${programs[@]}"; do
  target=$(basename "$program")
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  # Inputs that once found a fault (fuzz/**/seeds/<target>/) are read first, every run.
  mapfile -t seeds < <(find fuzz -type d -path "*/seeds/$target")
  log=$build/$target.log
  printf '\n== %s for %s s\n' "$target" "$seconds"
  # One input that runs for more than 20 s is a fault too: a loop that never ends.
  if "$program" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 -artifact_prefix="$artifacts/" \
       "$corpus" ${seeds[@]+"${seeds[@]}"} >"$log" 2>&1; then
    grep -E '^Done|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
    grep -E '^#[0-9]+.*(cov|ft):' "$log" | tail -1 || true
  else
    status=1
    echo "FOUND A FAULT: see $log and $artifacts/"
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" || tail -20 "$log"
  fi
done
exit $status
