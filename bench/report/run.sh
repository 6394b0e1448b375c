#!/usr/bin/env bash
# Grouped 10-column report to PDF, ours and ReportLab's, on the same rows in one run.
# Usage: bench/report/run.sh BUILD_DIR [ROWS...]   (default rows: 10000 100000)
set -euo pipefail
build=${1:?build dir}; shift || true
rows=("${@:-10000 100000}")
[ $# -eq 0 ] && rows=(10000 100000)
here=$(cd "$(dirname "$0")" && pwd)
# The peers live beside the repository, in ../shared/peers; a linked worktree
# also finds them beside the repository it belongs to.
peer_in() { echo "$1/../shared/peers/reportlab_grouped.py"; }
repo=$(cd "$here/../.." && pwd)
peer=$(peer_in "$repo")
if [ ! -f "$peer" ] && common=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null); then
  peer=$(peer_in "$(dirname "$common")")
fi
[ -f "$peer" ] || { echo "run.sh: peer not found: $(peer_in "$repo")" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/xdg"
mkdir -m 700 "$work/xdg"
printf '%-8s %-14s %8s %9s %7s\n' rows tool seconds peak_MB pages
for n in "${rows[@]}"; do
  /usr/bin/python3 "$peer" --generate "$n" "$work/rows.csv"
  for tool in norda reportlab; do
    if [ $tool = norda ]; then
      cmd=("$build/bin/report_grouped_bench" "$here/grouped.json" "$work/rows.csv" "$work/$tool.pdf")
    else
      cmd=(/usr/bin/python3 "$peer" "$work/rows.csv" "$work/$tool.pdf")
    fi
    /usr/bin/time -v "${cmd[@]}" >/dev/null 2>"$work/time.txt"
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/{n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$work/time.txt")
    mem=$(awk -F': ' '/Maximum resident/{printf "%.0f", $2/1024}' "$work/time.txt")
    pages=$(pdfinfo "$work/$tool.pdf" | awk '/^Pages:/{print $2}')
    printf '%-8s %-14s %8s %9s %7s\n' "$n" "$tool" "$secs" "$mem" "$pages"
  done
done
