#!/usr/bin/env bash
# Builds the drill program and runs the fail-over drills against two
# PostgreSQL clusters of its own (started and stopped by the program through
# scripts/pg_cluster.sh), then prints the table of results.
#   bench/run_drills.sh [--short] [--stations N]
# Exit status 1 when any outage acknowledged as saved is missing from the
# server the users work on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh --test
scripts/build.sh --target outage-drill >/dev/null
exec "${OUTAGE_BUILD_DIR:-build}/bench/outage-drill" "$@"
