#!/usr/bin/env bash
# Small PostgreSQL cluster control for tests and benchmarks.
#   pg_cluster.sh init  DIR PORT   create a cluster in DIR (owned by postgres) listening on PORT
#   pg_cluster.sh start DIR        start it
#   pg_cluster.sh stop  DIR        stop it (fast shutdown); no error when it is not running
#   pg_cluster.sh kill  DIR        stop it at once, as a crash would (immediate shutdown)
#   pg_cluster.sh free-port        print a free loopback TCP port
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
    ;;
  start)
    as_pg "$bindir/pg_ctl" -D "$2" -l "$2/server.log" -w -t 60 start >/dev/null ;;
  stop)
    as_pg "$bindir/pg_ctl" -D "$2" -m fast -w -t 60 stop >/dev/null 2>&1 || true ;;
  kill)
    as_pg "$bindir/pg_ctl" -D "$2" -m immediate -w -t 60 stop >/dev/null 2>&1 || true ;;
  free-port)
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' ;;
  *)
    echo "usage: $0 init DIR PORT | start DIR | stop DIR | kill DIR | free-port" >&2; exit 2 ;;
esac
