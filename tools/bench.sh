#!/usr/bin/env bash
# Runs every benchmark executable of the build (figures only, nothing asserted).
set -euo pipefail
build=${1:-build}
found=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
[ $found -eq 1 ] || echo "no benchmarks built yet"
