#!/usr/bin/env bash
# Runs every benchmark executable of the build (figures only, nothing asserted).
# The generated institution is made for the run: 20,000 students (or
# CADMOSTEL_BENCH_STUDENTS) on SQLite and, under tools/with-pg.sh, on
# PostgreSQL. It is laid around a fixed day (CADMOSTEL_BENCH_DAY, 20/10/2025),
# so that figures of runs on different days compare, and then once more around
# today, as a user's data would be (CADMOSTEL_BENCH_DAYS=fixed: the fixed day
# only). A given institution (CADMOSTEL_BENCH_HOME) is run once, on its day
# CADMOSTEL_BENCH_TODAY. Each bench times its heaviest figures again in
# rounds that take turns with Qt's default hash and QT_HASH_SEED=0, at least
# two, more while they fit CADMOSTEL_BENCH_HASH_SECONDS (60) up to
# CADMOSTEL_BENCH_HASH_ROUNDS (4). make bench runs it on a PostgreSQL cluster
# whose commits are durable (tools/with-pg.sh with CADMOSTEL_PG_DURABLE=1).
# A bench that leaves a table other than it found it (a checksum of its
# content) fails, and so does the run, once every bench has run.
set -euo pipefail
build=${1:-build}
students=${CADMOSTEL_BENCH_STUDENTS:-20000}
fixed=${CADMOSTEL_BENCH_DAY:-20/10/2025}
work=$(mktemp -d /tmp/cadmostel-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0

# Windows are built without a screen; the platform plugin's warnings would
# bury the figures.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QT_LOGGING_RULES="${QT_LOGGING_RULES:+$QT_LOGGING_RULES;}qt.qpa.*=false"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
fi

run_all() {
  local found=0
  for b in "$build"/bin/bench_*; do
    [ -x "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    # A bench that fails (one that left a table changed) does not stop the
    # others; the run fails at its end.
    "$b" --benchmark_counters_tabular=true || { echo "$(basename "$b") failed"; failed=1; }
  done
  [ $found -eq 1 ] || echo "no benchmarks built yet"
}

gen="$build/bin/cadmostel-gen"
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
psql="$pgbin/psql"
[ -x "$psql" ] || psql=psql
if [ -n "${CADMOSTEL_BENCH_HOME:-}" ] || [ ! -x "$gen" ]; then
  run_all
  exit $failed
fi

# Figures of another machine compare only with the processor named, and
# figures of another build only with the commit measured (marked when the
# tree holds changes not committed).
commit=$(git -C "$(dirname "$0")/.." rev-parse --short=12 HEAD 2>/dev/null || echo unknown)
if [ "$commit" != unknown ] && [ -n "$(git -C "$(dirname "$0")/.." status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  commit="$commit with changes not committed"
fi
echo "bench of commit $commit on $(lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -1), $(nproc) logical CPUs, $(date -u '+%Y-%m-%d %H:%M UTC')"

days=("$fixed")
[ "${CADMOSTEL_BENCH_DAYS:-}" = fixed ] || days+=("$(date +%d/%m/%Y)")

# One pass: the institution laid around its day, generated on each engine,
# and every bench run on it. Its PostgreSQL database is its own, so that two
# passes can share the cluster.
run_pass() {
  local pass=$1 day=$2
  echo "==== institution laid around $day"
  export CADMOSTEL_BENCH_TODAY="$day"
  TIMEFORMAT="generated $students students on SQLite in %1R s"
  time "$gen" --home "$work/sqlite$pass" --students "$students" --seed 1 --today "$day" --quiet
  export CADMOSTEL_BENCH_HOME="$work/sqlite$pass"
  unset CADMOSTEL_BENCH_PG
  if [ -n "${CADMOSTEL_TEST_PG:-}" ]; then
    pg="$(echo "$CADMOSTEL_TEST_PG" | sed 's/dbname=[^ ]*//') dbname=cadbench$pass"
    TIMEFORMAT="generated $students students on PostgreSQL in %1R s"
    time "$gen" --home "$work/pg$pass" --pg "$pg" --students "$students" --seed 1 --today "$day" --quiet --replace
    # Vacuumed at once, as a database in use stands: else the server vacuums
    # every filled table about a minute later, in the middle of some figures.
    "$psql" "$pg" -qc VACUUM
    # Write figures on a server that does not flush would time no commit.
    echo "PostgreSQL commits: $("$psql" "$pg" -Atc "SELECT string_agg(name || '=' || setting, ', ' ORDER BY name) FROM pg_settings WHERE name IN ('fsync', 'synchronous_commit', 'full_page_writes')")"
    export CADMOSTEL_BENCH_PG="$pg"
  fi
  run_all
  rm -rf "$work/sqlite$pass" "$work/pg$pass"
  return $failed
}

# On a machine of 8 logical CPUs or more the two passes run side by side,
# each bound to three CPUs of its own, the rest left to the database server
# and the system: a job and its floor are timed in one process, on the same
# CPUs, so their ratio is kept, and the run takes half the time.
# CADMOSTEL_BENCH_PARALLEL=0 runs them one after the other.
cpus=$(nproc)
if [ ${#days[@]} -eq 2 ] && [ "$cpus" -ge 8 ] && [ "${CADMOSTEL_BENCH_PARALLEL:-1}" != 0 ] && command -v taskset >/dev/null; then
  echo "the two passes side by side: the first on CPUs 0-2, the second on CPUs 3-5"
  taskset -c 0-2 bash -c "set -euo pipefail; $(declare -f run_pass run_all); $(declare -p students gen psql build work); failed=0; run_pass 1 '${days[0]}'" >"$work/pass1.log" 2>&1 &
  first=$!
  taskset -c 3-5 bash -c "set -euo pipefail; $(declare -f run_pass run_all); $(declare -p students gen psql build work); failed=0; run_pass 2 '${days[1]}'" >"$work/pass2.log" 2>&1 &
  second=$!
  wait $first || failed=1
  wait $second || failed=1
  cat "$work/pass1.log" "$work/pass2.log"
else
  pass=0
  for day in "${days[@]}"; do
    pass=$((pass + 1))
    run_pass $pass "$day" || failed=1
    unset CADMOSTEL_BENCH_HOME
  done
fi
exit $failed
