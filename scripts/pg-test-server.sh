#!/bin/sh
# Starts a private PostgreSQL server for tests: its cluster, its Unix socket and its log all
# under DIR, no TCP port, and nothing of the machine's own servers read or changed.
#
# PostgreSQL will not run as root; when started by root the server runs as the account
# "nobody" (or $LUMO_PG_USER) and DIR is handed to that account.
# The superuser of the cluster is "lumo_admin"; local connections through the socket are
# trusted, and the socket is reachable only by the server's account and root.
#
# Usage: pg-test-server.sh start DIR   -> prints "PGHOST=DIR/run PGPORT=5432 PGUSER=lumo_admin"
#        pg-test-server.sh stop DIR    (fast shutdown)
#        pg-test-server.sh restart DIR (start again after stop; the cluster is kept)
# Exit status 77 when the server programs are not installed.
set -e
cmd=${1:?start, stop or restart}
dir=${2:?folder}
bindir=
for d in "$LUMO_PG_BINDIR" /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
    if [ -n "$d" ] && [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bindir=$d; break; fi
done
if [ -z "$bindir" ]; then
    echo "PostgreSQL server programs (initdb, pg_ctl) not found; install postgresql-15" >&2
    exit 77
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
run() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u "${LUMO_PG_USER:-nobody}" -- "$@"
    else
        "$@"
    fi
}
start_server() {
    run "$bindir/pg_ctl" -D "$dir/data" -l "$dir/log/server.log" -w -t 60 start >/dev/null \
        || { cat "$dir/log/server.log" >&2; exit 1; }
    echo "PGHOST=$dir/run PGPORT=5432 PGUSER=lumo_admin"
}
case $cmd in
start)
    mkdir -p "$dir/data" "$dir/run" "$dir/log"
    if [ "$(id -u)" -eq 0 ]; then
        chown "${LUMO_PG_USER:-nobody}" "$dir/data" "$dir/run" "$dir/log"
        chmod 755 "$dir"
    fi
    chmod 700 "$dir/data"
    if [ ! -f "$dir/data/PG_VERSION" ]; then
        run "$bindir/initdb" -D "$dir/data" -U lumo_admin -E UTF8 --locale=C.UTF-8 \
            --auth-local=trust --auth-host=reject >"$dir/log/initdb.log" 2>&1 \
            || { cat "$dir/log/initdb.log" >&2; exit 1; }
        cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir/run'
unix_socket_permissions = 0700
max_connections = 450
fsync = on
shared_buffers = 32MB
CONF
    fi
    start_server
    ;;
restart)
    start_server
    ;;
stop)
    run "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
    ;;
*) echo "unknown command $cmd" >&2; exit 2 ;;
esac
