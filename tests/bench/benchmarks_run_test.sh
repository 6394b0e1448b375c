#!/usr/bin/env bash
# Every benchmark starts and finishes on tiny data, so none rots unnoticed
# between the runs by hand that measure with real sizes.
#   benchmarks_run_test.sh BUILD_DIR SOURCE_DIR
# With NORDA_TEST_POSTGRES (the test run's server) the backends benchmark
# times PostgreSQL too; without it, SQLite alone.
# Not here: atomicfile_bench (its sizes are fixed, up to 100 MB written and
# synced five times) and the peers of bench/report/run.sh (peer_path_test).
set -euo pipefail
build=${1:?build dir}
source_dir=${2:?source dir}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/xdg NORDA_BUILD_DIR=$build
mkdir -m 700 "$work/xdg"
failed=0

# run NAME ARGS...: the benchmark NAME (in build/bin or build/bench) must exit
# 0; its output is shown on failure. A build without benchmarks skips them.
run() {
  local name=$1 program
  shift
  program=$build/bin/$name
  [ -x "$program" ] || program=$build/bench/$name
  if [ ! -x "$program" ]; then
    echo "skip $name: not built"
    return
  fi
  if (cd "$work" && timeout 300 "$program" "$@") >"$work/out.txt" 2>&1; then
    echo "ok   $name"
  else
    echo "FAIL $name ($*):"
    sed 's/^/    /' "$work/out.txt" | tail -n 40
    failed=1
  fi
}

run db_bench 500
run export_xlsx_bench 200
run norda_lookup_bench 500
run services_bench 1 5
run transport_bench 5 --no-zeep
run plugin_bench 2 5   # loads the plug-in again in a process that holds Qt Core

printf 'EQUIPE,AGENTE,TABELA,ALIQUOTA,QTDE_FAT,PESO_FAT,VALOR_FAT,QTDE_REC,PESO_REC,VALOR_REC,COMISSAO\n' >"$work/rows.csv"
printf '10,1 Ana,1,3,5,60.5,700.25,5,60.5,700.25,21.01\n10,1 Ana,2,2.5,1,12,90,0,0,0,0\n20,2 Bia,1,3,2,24,300,1,12,150,4.5\n' \
  >>"$work/rows.csv"
run report_grouped_bench "$source_dir/bench/report/grouped.json" "$work/rows.csv" "$work/grouped.pdf"
run report_deflate_bench "$work/grouped.pdf"
run report_viewer_bench "$source_dir/bench/report/grouped.json" 20

if [ -x "$build/bin/ven111-demo-db" ]; then
  "$build/bin/ven111-demo-db" --out "$work/demo.db" --orders 60 --end-date 30/11/2026 >/dev/null
  run ven111_bench --db "$work/demo.db" --user DEMO --empresa 1 --de 01/12/2025 --ate 30/11/2026 \
    --pdf "$work/ven111.pdf"
fi
run hostdb-ven111-bench --orders 60 --runs 1
if [ -n "${NORDA_TEST_POSTGRES:-}" ] && [ -f "$NORDA_TEST_POSTGRES" ]; then
  run hostdb-backends-bench --server "$(cat "$NORDA_TEST_POSTGRES")" --orders 60 --runs 1 \
    --data "$work/backends"
else
  run hostdb-backends-bench --sqlite-only --orders 60 --runs 1 --data "$work/backends"
fi
exit $failed
