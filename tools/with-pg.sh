#!/usr/bin/env bash
# Runs a command with a throw-away PostgreSQL cluster on a free loopback port.
# The cluster's address reaches the command as CADMOSTEL_TEST_PG (a conninfo text);
# the cluster is stopped and removed when the command ends, also on failure.
# Tests want speed: commits are not flushed. CADMOSTEL_PG_DURABLE=1 (the
# benchmarks) keeps the server's durable defaults, so a write pays its flush.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 command [args...]" >&2; exit 2; }
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

dir=$(mktemp -d /tmp/cadmostel-pg.XXXXXX)
chmod 755 "$dir"
as_pg=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$dir"
  as_pg=(runuser -u postgres --)
fi
cleanup() {
  "${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

if [ "${CADMOSTEL_PG_DURABLE:-}" = 1 ]; then
  durability="-c fsync=on -c synchronous_commit=on -c full_page_writes=on"
else
  durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
fi

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
"${as_pg[@]}" "$pgbin/initdb" -D "$dir/data" -A trust -U cadtest -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
  || { cat "$dir/initdb.log" >&2; exit 1; }
"${as_pg[@]}" "$pgbin/pg_ctl" -D "$dir/data" -w -t 60 \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1 $durability -c max_connections=200" \
  -l "$dir/log" start >/dev/null || { cat "$dir/log" >&2; exit 1; }
psql="$pgbin/psql"
[ -x "$psql" ] || psql=psql
"$psql" -h 127.0.0.1 -p "$port" -U cadtest -d template1 -qc "CREATE EXTENSION IF NOT EXISTS citext" >/dev/null
export CADMOSTEL_TEST_PG="host=127.0.0.1 port=$port user=cadtest dbname=postgres"
set +e
"$@"
rc=$?
set -e
exit $rc
