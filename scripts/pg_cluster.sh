#!/usr/bin/env bash
# Small PostgreSQL cluster control for tests and benchmarks.
#   pg_cluster.sh init  DIR PORT   create a cluster in DIR (owned by postgres) listening on PORT
#   pg_cluster.sh start DIR        start it
#   pg_cluster.sh stop  DIR        stop it (fast shutdown); no error when it is not running
#   pg_cluster.sh kill  DIR        stop it at once, as a crash would (immediate shutdown)
#   pg_cluster.sh free-port        print a free loopback TCP port
#   pg_cluster.sh init-primary DIR PORT [sync]
#                                  a cluster that streams its WAL to standbys; with "sync"
#                                  every commit waits until a standby has applied it
#   pg_cluster.sh init-standby DIR PORT PRIMARY_PORT
#                                  a hot standby of the primary on PRIMARY_PORT (base backup,
#                                  standby.signal, primary_conninfo); start it with "start"
#   pg_cluster.sh promote DIR      promote a standby and wait until it accepts writes
#   pg_cluster.sh kill DIR         stop at once (-m immediate), as a crash would
set -euo pipefail
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
as_pg() {
  if [ "$(id -un)" = postgres ]; then "$@"; else runuser -u postgres -- "$@"; fi
}
case "${1:-}" in
  init)
    dir=$2; port=$3
    mkdir -p "$dir"; chown postgres:postgres "$dir"; chmod 700 "$dir"
    as_pg "$bindir/initdb" -D "$dir" -E UTF8 --locale=C.UTF-8 --auth=trust --no-sync -U postgres >/dev/null
    cat >>"$dir/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
    # The superuser logs on without a password (the tests' administrator);
    # every other role must give its own password, as on a real site, so
    # that the tests of the register's login roles see the server refuse.
    { printf 'local all postgres trust\nhost all postgres 127.0.0.1/32 trust\nhost replication all 127.0.0.1/32 trust\n'
      printf 'local all all scram-sha-256\nhost all all 127.0.0.1/32 scram-sha-256\n'; } >"$dir/pg_hba.conf"
    ;;
  init-primary)
    dir=$2; port=$3
    "$0" init "$dir" "$port"
    # initdb's pg_hba.conf already lets loopback replication connections in.
    cat >>"$dir/postgresql.conf" <<CONF
wal_level = replica
max_wal_senders = 10
wal_keep_size = 256MB
CONF
    if [ "${4:-}" = sync ]; then
      cat >>"$dir/postgresql.conf" <<CONF
synchronous_commit = remote_apply
synchronous_standby_names = '*'
CONF
    fi
    ;;
  init-standby)
    dir=$2; port=$3; primary_port=$4
    mkdir -p "$dir"; chown postgres:postgres "$dir"; chmod 700 "$dir"
    # The primary keeps its socket in its data folder: the copy skips it with a warning.
    as_pg "$bindir/pg_basebackup" -h 127.0.0.1 -p "$primary_port" -U postgres -D "$dir" -R -X stream -c fast \
      --no-sync 2> >(grep -v 'skipping special file' >&2)
    # The copied postgresql.conf names the primary's port and socket folder.
    # Promoted, this server has no standby of its own to wait for.
    cat >>"$dir/postgresql.conf" <<CONF
port = $port
unix_socket_directories = '$dir'
hot_standby = on
synchronous_standby_names = ''
CONF
    ;;
  promote)
    as_pg "$bindir/pg_ctl" -D "$2" -w -t 60 promote >/dev/null ;;
  kill)
    as_pg "$bindir/pg_ctl" -D "$2" -m immediate -w -t 60 stop >/dev/null 2>&1 || true ;;
  start)
    as_pg "$bindir/pg_ctl" -D "$2" -l "$2/server.log" -w -t 60 start >/dev/null ;;
  stop)
    as_pg "$bindir/pg_ctl" -D "$2" -m fast -w -t 60 stop >/dev/null 2>&1 || true ;;
  free-port)
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' ;;
  *)
    echo "usage: $0 init DIR PORT | init-primary DIR PORT [sync] | init-standby DIR PORT PRIMARY_PORT | start DIR | stop DIR | promote DIR | kill DIR | free-port" >&2; exit 2 ;;
esac
