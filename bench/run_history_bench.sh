#!/usr/bin/env bash
# The history's cost: the save benchmark (history_bench, with and without the
# history's triggers), then the register benchmark over a history of three
# versions per outage.  Both on SQLite and on a PostgreSQL cluster of their own.
#   bench/run_history_bench.sh [history_bench options]
# HISTORY_BENCH_SIZES sets the register sizes (register_bench --sizes; by
# default 200000:50000; the full size is 1000000:250000).
set -euo pipefail
here="$(dirname "$0")"
status=0
# A save's cost is what a dispatcher waits for: on a cluster that flushes its
# commits, as a site's does (the test clusters do not).
OUTAGE_BENCH_DURABLE="${OUTAGE_BENCH_DURABLE:-1}" "$here/with_pg_cluster.sh" history_bench "$@" || status=1
"$here/with_pg_cluster.sh" register_bench --versions 3 --sizes "${HISTORY_BENCH_SIZES:-200000:50000}" || status=1
exit $status
