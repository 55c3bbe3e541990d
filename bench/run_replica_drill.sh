#!/usr/bin/env bash
# Replicated-pair drill: for each mode, a primary and its hot standby on free
# loopback ports (synchronous_commit = remote_apply in sync mode), 8
# workstations saving outages, the primary killed with -m immediate half-way,
# the standby promoted with outage-admin srv promote, the workstations carry on.
#   bench/run_replica_drill.sh [--mode sync|async|both] [--seconds N] [--workstations N]
# Exit status 1 when an acknowledged change is lost in sync mode or a
# workstation did not follow the promotion.
set -euo pipefail
cd "$(dirname "$0")/.."
modes="sync async"; drill_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --mode) [ "$2" = both ] && modes="sync async" || modes="$2"; shift 2 ;;
    --seconds|--workstations) drill_args+=("$1" "$2"); shift 2 ;;
    *) echo "usage: $0 [--mode sync|async|both] [--seconds N] [--workstations N]" >&2; exit 2 ;;
  esac
done
build_dir="${OUTAGE_BUILD_DIR:-build}"
OUTAGE_BUILD_DIR="$build_dir" scripts/build.sh --target replica_drill outage-admin >/dev/null

work=$(mktemp -d /tmp/outage-replica-drill.XXXXXX)
chmod 755 "$work"
cleanup() {
  for dir in "$work"/*/standby "$work"/*/primary; do [ -d "$dir" ] && scripts/pg_cluster.sh stop "$dir"; done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export QT_QPA_PLATFORM=offscreen
status=0
for mode in $modes; do
  echo "== replicated pair, $mode replication"
  primary_port=$(scripts/pg_cluster.sh free-port); standby_port=$(scripts/pg_cluster.sh free-port)
  while [ "$standby_port" = "$primary_port" ]; do standby_port=$(scripts/pg_cluster.sh free-port); done
  sync_arg=(); [ "$mode" = sync ] && sync_arg=(sync)
  scripts/pg_cluster.sh init-primary "$work/$mode/primary" "$primary_port" "${sync_arg[@]}"
  scripts/pg_cluster.sh start "$work/$mode/primary"
  scripts/pg_cluster.sh init-standby "$work/$mode/standby" "$standby_port" "$primary_port"
  scripts/pg_cluster.sh start "$work/$mode/standby"
  "$build_dir/bench/replica_drill" --mode "$mode" --primary-dir "$work/$mode/primary" \
    --primary "host=127.0.0.1 port=$primary_port dbname=postgres" \
    --standby "host=127.0.0.1 port=$standby_port dbname=postgres" "${drill_args[@]}" || status=1
  scripts/pg_cluster.sh stop "$work/$mode/standby"; scripts/pg_cluster.sh stop "$work/$mode/primary"
done
exit $status
