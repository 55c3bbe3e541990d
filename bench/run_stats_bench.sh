#!/usr/bin/env bash
# Builds and runs the statistics benchmark on SQLite and on a PostgreSQL cluster
# of its own (started here on a free loopback port and always stopped again).
#   bench/run_stats_bench.sh [stats_bench options: --outages N --repeat N]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${OUTAGE_BUILD_DIR:-build}"
OUTAGE_BUILD_DIR="$build_dir" scripts/build.sh --target stats_bench outage-admin >/dev/null

work=$(mktemp -d /tmp/outage-bench.XXXXXX)
chmod 755 "$work"
cleanup() {
  scripts/pg_cluster.sh stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
port=$(scripts/pg_cluster.sh free-port)
scripts/pg_cluster.sh init "$work/pg" "$port"
scripts/pg_cluster.sh start "$work/pg"

export OUTAGE_PG_MAIN="host=127.0.0.1 port=$port dbname=postgres" OUTAGE_PG_USER=postgres
export QT_QPA_PLATFORM=offscreen
"$build_dir/bench/stats_bench" "$@"
