#!/usr/bin/env bash
# Executions a second of each fuzz target, alone on one core: a fixed number of
# runs (RUNS, 3000 by default) from the target's seeds with a fixed random seed,
# new inputs kept in a scratch directory so fuzz/corpus is left as it is.
# The targets are built with clang first:
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja \
#     -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_WERROR=ON -DQUILLON_FUZZ=ON
#   cmake --build build-fuzz
# bench/fuzz_speed.sh [TARGET...]   (all targets with seeds when none is named)
# QUILLON_FUZZ_CPU picks the core (0 by default): on a shared machine, one that
# no other job is pinned to, or two runs at once halve each other's figures.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUILLON_FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${RUNS:-3000}"
cpu="${QUILLON_FUZZ_CPU:-0}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for d in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
printf '%-18s %8s %8s %10s\n' target runs seconds exec/s
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  [ -x "$bin" ] || { echo "$t: $bin is not built" >&2; continue; }
  mkdir -p "$scratch/$t"
  start=$(date +%s.%N)
  log=$(taskset -c "$cpu" "$bin" -runs="$runs" -seed=1 -print_final_stats=1 \
    "$scratch/$t" "$root/fuzz/corpus/$t" 2>&1) || { echo "$log" | tail -20; exit 1; }
  end=$(date +%s.%N)
  done_runs=$(echo "$log" | sed -n 's/^stat::number_of_executed_units: *//p')
  secs=$(echo "$end - $start" | bc -l)
  printf '%-18s %8s %8.2f %10.0f\n' "$t" "$done_runs" "$secs" "$(echo "$done_runs / $secs" | bc -l)"
done
