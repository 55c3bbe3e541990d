#!/usr/bin/env bash
# Builds and runs the statistics benchmark on SQLite and on a PostgreSQL
# cluster of its own.
#   bench/run_stats_bench.sh [stats_bench options: --outages N --repeat N]
exec "$(dirname "$0")/with_pg_cluster.sh" stats_bench "$@"
