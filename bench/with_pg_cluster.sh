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
# The benchmark and every client it times run on one processor
# (OUTAGE_BENCH_CPU, 0 by default; empty: anywhere).  On a virtual machine
# one processor can run a sixth slower than another for minutes on end, so
# each process ran at the speed of wherever it landed: the client's best of
# five separate runs found the fast one, the program's runs in one process
# had one draw (its page read 155 ms in one run of the benchmark and 250 ms
# in the next).  On one processor both run at the same speed.  The server
# of the cluster is not pinned.
cpu="${OUTAGE_BENCH_CPU-0}"
pin=()
if [ -n "$cpu" ] && command -v taskset >/dev/null; then pin=(taskset -c "$cpu"); fi
"${pin[@]}" "$build_dir/bench/$program" "$@"
