#!/usr/bin/env bash
# Builds the project and runs the whole test suite against SQLite files and two
# PostgreSQL clusters (main and reserve) that this script starts and always stops.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
scripts/install_deps.sh --test
scripts/build.sh
# Dispatchers' desktops run with LANG=ru_RU.UTF-8: the suite runs under it.
scripts/ensure_locale.sh ru_RU.UTF-8

work=$(mktemp -d /tmp/outage-test.XXXXXX)
chmod 755 "$work"
main_dir="$work/main"; reserve_dir="$work/reserve"
cleanup() {
  "$root/scripts/pg_cluster.sh" stop "$main_dir" || true
  "$root/scripts/pg_cluster.sh" stop "$reserve_dir" || true
  rm -rf "$work" || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

main_port=$(scripts/pg_cluster.sh free-port)
reserve_port=$(scripts/pg_cluster.sh free-port)
while [ "$reserve_port" = "$main_port" ]; do reserve_port=$(scripts/pg_cluster.sh free-port); done
scripts/pg_cluster.sh init "$main_dir" "$main_port"
scripts/pg_cluster.sh init "$reserve_dir" "$reserve_port"
scripts/pg_cluster.sh start "$main_dir"
scripts/pg_cluster.sh start "$reserve_dir"

export OUTAGE_PG_MAIN="host=127.0.0.1 port=$main_port dbname=postgres"
export OUTAGE_PG_RESERVE="host=127.0.0.1 port=$reserve_port dbname=postgres"
export OUTAGE_PG_USER=postgres
export OUTAGE_PG_CLUSTER_SCRIPT="$root/scripts/pg_cluster.sh"
export OUTAGE_TEST_WORK="$work"
export QT_QPA_PLATFORM=offscreen

cd "${OUTAGE_BUILD_DIR:-build}"
LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 ctest --output-on-failure -j "$(nproc)" "$@"
# The platform and exchange tests once more under the build machine's locale.
if [ $# -eq 0 ]; then
  LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest --output-on-failure -j "$(nproc)" -L '^(platform|exchange)$'
fi
if [ $# -eq 0 ]; then "$root/scripts/package_check.sh"; fi  # the package stage runs with the whole suite
