#!/usr/bin/env bash
# Builds the optimised benchmarks (preset native-release) and runs them; prints each benchmark's events per
# second and how many times the floor's time per event ours takes, then the phonebook's figures beside their
# targets, then the time and bytes written to deliver 10,000 calls queued in the MQTT outbox, then the call
# history's load, search keystroke and memory beside their targets. Extra arguments
# go to the console's benchmark program.
# QV590_BUILD_DIR picks another build folder.
source "$(dirname "$0")/preamble.sh"
scripts/install-deps.sh --check
build=${QV590_BUILD_DIR:-build/native-release}

cmake --preset native-release -B "$build" >/dev/null
cmake --build "$build" --target console_bench phonebook_bench outbox_bench history_bench -j "$jobs"

out=$build/console_bench.json
"$build/bench/console_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json "$@"

median() { jq -r --arg name "$1_median" '.benchmarks[] | select(.name == $name) | .items_per_second' "$out"; }
ours=$(median OnDeviceMsgRealisticMix)
floor=$(median PlainArrayFloor)
awk -v ours="$ours" -v floor="$floor" 'BEGIN {
  printf "\nOnDeviceMsg: %.1f M events/s; plain array floor: %.1f M events/s; ours/floor (time per event): %.2f\n",
         ours / 1e6, floor / 1e6, floor / ours }'

echo
"$build/bench/phonebook_bench"

echo
"$build/bench/outbox_bench" 10000

echo
"$build/bench/history_bench"
