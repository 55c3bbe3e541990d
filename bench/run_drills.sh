#!/usr/bin/env bash
# Builds the drill program and runs the fail-over drills against two
# PostgreSQL clusters of its own (started and stopped by the program through
# scripts/pg_cluster.sh), then prints the table of results; then the drill of
# a primary with its hot standby (bench/run_replica_drill.sh), in synchronous
# and asynchronous replication.
#   bench/run_drills.sh [--short] [--stations N] [--only TEXT] [--no-replica] [--break-on-purpose]
# --break-on-purpose empties the old main's journal in the merge-back drill
# behind the program's back: that run must fail (it shows the drills can).
# Exit status 1 when any outage acknowledged as saved is missing from the
# server the users work on or, once the pair mirrors again, from the other one
# (in the replicated pair: in synchronous mode), stored twice, when a save
# waited too long, or a drill could not be set up or broke another promise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh --test
scripts/build.sh --target outage-drill >/dev/null

drill_args=(); replica=yes
for argument in "$@"; do
  case "$argument" in
    --no-replica) replica=no ;;
    --short|--only|--break-on-purpose) replica=no; drill_args+=("$argument") ;;
    *) drill_args+=("$argument") ;;
  esac
done

status=0
"${OUTAGE_BUILD_DIR:-build}/bench/outage-drill" "${drill_args[@]}" || status=$?
if [ "$replica" = yes ]; then
  echo
  bench/run_replica_drill.sh || status=1
fi
exit $status
