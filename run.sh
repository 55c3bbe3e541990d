#!/usr/bin/env bash
# Builds the program and starts it on the embedded demo database, logged in as
# the demo user.  The demo database and its settings live in ./demo.
set -euo pipefail
cd "$(dirname "$0")"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display found (DISPLAY is not set); start it from a graphical session." >&2
  exit 1
fi
scripts/install_deps.sh
scripts/build.sh --target outage-register outage-admin
# OUTAGE_BUILD_DIR may be absolute or relative to this folder, as for build.sh.
build_dir="${OUTAGE_BUILD_DIR:-build}"
case "$build_dir" in
  /*) ;;
  *) build_dir="$PWD/$build_dir" ;;
esac
mkdir -p demo
cd demo
if [ ! -f SERVER_OIK.db ]; then
  # Built under another name and renamed when complete, so that an interrupted
  # first run does not leave a half-filled database behind.
  rm -f SERVER_OIK.new.db
  "$build_dir/outage-admin" init SERVER_OIK.new.db --main 0 --second 0 --ro 0
  printf 'demo\n' | "$build_dir/outage-admin" user add SERVER_OIK.new.db --tabnum 1 --login demo \
    --name "Демо Пользователь" --level 3 --password-stdin
  "$build_dir/outage-admin" demo SERVER_OIK.new.db --outages 2000
  mv SERVER_OIK.new.db SERVER_OIK.db
else
  # A demo database made by an earlier version is brought up to this one
  # (hashed passwords, the tables' version); a current one is left as it is.
  "$build_dir/outage-admin" upgrade SERVER_OIK.db
fi
# The password goes through a descriptor, never the process list.
exec "$build_dir/outage-register" --password-fd 3 "demo@SERVER_OIK" 3<<<demo
