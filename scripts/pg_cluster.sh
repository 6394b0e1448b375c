#!/usr/bin/env bash
# A private PostgreSQL cluster for the tests (once per test run) and the demo:
#   pg_cluster.sh start STATE_DIR [NAME=VALUE ...]
#                                   initdb + pg_ctl in a new temporary folder,
#                                   Unix socket only; writes STATE_DIR/connection
#                                   (libpq keywords: host, port, user of the admin);
#                                   NAME=VALUE: further server settings
#                                   (a benchmark's shared_buffers=2GB)
#   pg_cluster.sh standby STATE_DIR PRIMARY_STATE_DIR
#                                   a hot standby of that running cluster:
#                                   pg_basebackup -R (streaming replication
#                                   over the primary's Unix socket), its own
#                                   temporary folder and socket; STATE_DIR/connection
#                                   as for start
#   pg_cluster.sh stop STATE_DIR    stops it and removes the folder
# The server never runs as root: as root it runs as "nobody".
set -euo pipefail
action=${1:?start or stop}
state=$(realpath -m "${2:?state folder}")
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/pg_ctl" ] || { echo "pg_cluster: PostgreSQL server not installed (scripts/deps.sh)" >&2; exit 1; }

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

stop() {
  [ -f "$state/cluster" ] || return 0
  local dir
  dir=$(cat "$state/cluster")
  if [ -d "$dir/data" ]; then
    (cd "$dir" && as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1) || true
  fi
  rm -rf -- "$dir"
  rm -f -- "$state/cluster" "$state/connection"
}

# A new temporary folder for a cluster, owned by the server's user.
new_folder() {
  mkdir -p "$state"
  stop
  dir=$(mktemp -d /tmp/norda-pg.XXXXXX)
  echo "$dir" >"$state/cluster"
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$dir"; fi
  chmod 700 "$dir"
  cd "$dir"
}

# A throw-away cluster: no waiting for the disk; no TCP at all.
serve() {
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c port=5432 -c fsync=off \
        -c synchronous_commit=off -c full_page_writes=off -c max_connections=200 -c jit=off $*" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  echo "host=$dir port=5432 user=norda_admin" >"$state/connection"
}

case "$action" in
start)
  settings=()
  for setting in "${@:3}"; do
    [[ $setting =~ ^[a-z_]+=[A-Za-z0-9._]+$ ]] || { echo "pg_cluster: not a NAME=VALUE setting: $setting" >&2; exit 2; }
    settings+=(-c "$setting")
  done
  new_folder
  as_server "$bindir/initdb" -D "$dir/data" -U norda_admin --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  serve "${settings[*]}"
  ;;
standby)
  primary=$(realpath -m "${3:?state folder of the primary}")
  [ -f "$primary/cluster" ] || { echo "pg_cluster: no cluster in $primary" >&2; exit 1; }
  primary_dir=$(cat "$primary/cluster")
  new_folder
  # -R writes primary_conninfo and standby.signal: the copy starts as a
  # streaming hot standby; -X stream keeps the WAL written meanwhile.
  as_server "$bindir/pg_basebackup" -D "$dir/data" -h "$primary_dir" -p 5432 -U norda_admin -R -X stream \
    -c fast >"$dir/basebackup.log" 2>&1 || { cat "$dir/basebackup.log" >&2; exit 1; }
  serve "-c hot_standby=on"
  ;;
stop)
  stop
  ;;
*)
  echo "pg_cluster: start or stop" >&2
  exit 2
  ;;
esac
