#!/usr/bin/env bash
# Builds a benchmark program and runs it with a PostgreSQL cluster of its own
# (started on a free loopback port, always stopped again), named to it in
# OUTAGE_PG_MAIN / OUTAGE_PG_USER.
#   bench/with_pg_cluster.sh PROGRAM [program options]
# OUTAGE_BENCH_DURABLE=1: the cluster flushes every commit, as on a site.
set -euo pipefail
cd "$(dirname "$0")/.."
program="$1"; shift
build_dir="${OUTAGE_BUILD_DIR:-build}"
OUTAGE_BUILD_DIR="$build_dir" scripts/build.sh --target "$program" outage-admin >/dev/null

work=$(mktemp -d /tmp/outage-bench.XXXXXX)
chmod 755 "$work"
cleanup() {
  scripts/pg_cluster.sh stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
port=$(scripts/pg_cluster.sh free-port)
scripts/pg_cluster.sh init "$work/pg" "$port"
# The test clusters trade durability for speed; OUTAGE_BENCH_DURABLE=1 gives
# the cluster a site's settings (every commit flushed to disk) instead.
if [ "${OUTAGE_BENCH_DURABLE:-0}" = 1 ]; then
  printf 'fsync = on\nsynchronous_commit = on\nfull_page_writes = on\n' >>"$work/pg/postgresql.conf"
fi
scripts/pg_cluster.sh start "$work/pg"

export OUTAGE_PG_MAIN="host=127.0.0.1 port=$port dbname=postgres" OUTAGE_PG_USER=postgres
export QT_QPA_PLATFORM=offscreen
"$build_dir/bench/$program" "$@"
