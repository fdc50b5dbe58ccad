#!/usr/bin/env bash
# Runs every benchmark executable of the build (figures only, nothing asserted).
# The generated institution is made once for the run: 20,000 students (or
# CADMOSTEL_BENCH_STUDENTS) on SQLite and, under tools/with-pg.sh, on PostgreSQL.
set -euo pipefail
build=${1:-build}
students=${CADMOSTEL_BENCH_STUDENTS:-20000}
work=$(mktemp -d /tmp/cadmostel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

gen="$build/bin/cadmostel-gen"
if [ -x "$gen" ] && [ -z "${CADMOSTEL_BENCH_HOME:-}" ]; then
  TIMEFORMAT="generated $students students on SQLite in %1R s"
  time "$gen" --home "$work/sqlite" --students "$students" --seed 1 --quiet
  export CADMOSTEL_BENCH_HOME="$work/sqlite"
  if [ -n "${CADMOSTEL_TEST_PG:-}" ]; then
    pg="$(echo "$CADMOSTEL_TEST_PG" | sed 's/dbname=[^ ]*//') dbname=cadbench"
    TIMEFORMAT="generated $students students on PostgreSQL in %1R s"
    time "$gen" --home "$work/pg" --pg "$pg" --students "$students" --seed 1 --quiet --replace
    export CADMOSTEL_BENCH_PG="$pg"
  fi
fi

# Windows are built without a screen; the platform plugin's warnings would
# bury the figures.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}qt.qpa.*=false"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
fi

found=0
for b in "$build"/bin/bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
[ $found -eq 1 ] || echo "no benchmarks built yet"
