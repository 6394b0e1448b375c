#!/usr/bin/env bash
# The VEN111 report from a PostgreSQL server: starts a private local server
# (build/pg-demo, Unix socket only), creates the database "norda" with the
# demo data and a login "demo" holding the role NORDA_USER, and writes the
# report with the batch tool (build/demo/ven111-postgresql.pdf). With a
# display it opens the window in the demo host instead.
# Stop the server afterwards with: scripts/pg_cluster.sh stop build/pg-demo
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
out=build/demo
mkdir -p "$out"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PWD/build/xdg-runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

scripts/pg_cluster.sh start build/pg-demo
admin=$(cat build/pg-demo/connection)
server=${admin% user=norda_admin}
psql "$admin dbname=postgres" -qc "CREATE DATABASE norda"
build/bin/ven111-demo-db --out "$admin dbname=norda" --orders "${DEMO_ORDERS:-2000}"
psql "$admin dbname=norda" -qc "CREATE ROLE demo LOGIN IN ROLE norda_user"
echo "Server: $server dbname=norda (stop it with: scripts/pg_cluster.sh stop build/pg-demo)"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  exec build/bin/ven111-demo-host --db "$server dbname=norda" --user DEMO --modal 1
fi
today=$(date +%d/%m/%Y)
year_ago=$(date -d '-1 year +1 day' +%d/%m/%Y)
build/bin/ven111-report --db "$server dbname=norda" --user DEMO --empresa 1 --de "$year_ago" --ate "$today" \
  --pdf "$out/ven111-postgresql.pdf" --xlsx "$out/ven111-postgresql.xlsx"
echo "Report written to $out/ven111-postgresql.pdf (rows in $out/ven111-postgresql.xlsx)."
