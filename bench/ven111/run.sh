#!/usr/bin/env bash
# VEN111 benchmark: a demo database of about 1,000,000 commission movements,
# then the report for company 1 and one year, in-process (query and PDF times,
# query plans) and through the batch tool (whole run, peak memory).
# Usage: bench/ven111/run.sh [build dir] (default build/)
set -euo pipefail
build=${1:-build}
db=${VEN111_BENCH_DB:-/tmp/ven111_bench.db}
orders=${VEN111_BENCH_ORDERS:-472000}   # about 2.1 movements per order
if [ ! -f "$db" ]; then
  "$build/bin/ven111-demo-db" --out "$db" --orders "$orders" --end-date 31/12/2026
fi
echo "movements: $(sqlite3 "$db" 'select count(*) from norda_fin__conta_corrente_agente' 2>/dev/null || echo '?')"
"$build/bin/ven111_bench" --db "$db" --user DEMO --empresa 1 --de 01/01/2026 --ate 31/12/2026 --pdf /tmp/ven111_bench.pdf
echo
/usr/bin/time -f "batch tool: %e s wall, peak %M KB" \
  "$build/bin/ven111-report" --db "$db" --user DEMO --empresa 1 --de 01/01/2026 --ate 31/12/2026 \
  --pdf /tmp/ven111_bench_tool.pdf --xlsx /tmp/ven111_bench_tool.xlsx
