#!/usr/bin/env bash
# Builds and runs the register benchmark on SQLite and on a PostgreSQL cluster
# of its own.
#   bench/run_bench.sh [register_bench options: --sizes OUTAGES:ROWS[,...] --repeat N]
exec "$(dirname "$0")/with_pg_cluster.sh" register_bench "$@"
