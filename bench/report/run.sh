#!/usr/bin/env bash
# Grouped 10-column report to PDF: our PDF device, the same engine through Qt's
# PDF writer (the "Printer" device to a file) and ReportLab, on the same rows in
# one run. Sizes above 100,000 rows run our PDF device alone.
# Usage: bench/report/run.sh BUILD_DIR [ROWS...]   (default rows: 10000 100000 1000000)
set -euo pipefail
build=${1:?build dir}; shift || true
rows=("$@")
[ $# -eq 0 ] && rows=(10000 100000 1000000)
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
printf '%-8s %-10s %8s %8s %9s %7s %9s\n' rows tool seconds cpu_s peak_MB pages size_KB
for n in "${rows[@]}"; do
  /usr/bin/python3 "$peer" --generate "$n" "$work/rows.csv"
  tools=(norda qt-writer reportlab)
  [ "$n" -gt 100000 ] && tools=(norda)
  for tool in "${tools[@]}"; do
    case $tool in
      norda)     cmd=("$build/bin/report_grouped_bench" "$here/grouped.json" "$work/rows.csv" "$work/$tool.pdf") ;;
      qt-writer) cmd=("$build/bin/report_grouped_bench" --qt "$here/grouped.json" "$work/rows.csv" "$work/$tool.pdf") ;;
      reportlab) cmd=(/usr/bin/python3 "$peer" "$work/rows.csv" "$work/$tool.pdf") ;;
    esac
    /usr/bin/time -v "${cmd[@]}" >/dev/null 2>"$work/time.txt"
    secs=$(awk -F': ' '/Elapsed \(wall clock\)/{n=split($2,a,":"); s=0; for(i=1;i<=n;i++) s=s*60+a[i]; print s}' "$work/time.txt")
    cpu=$(awk -F': ' '/User time|System time/{s+=$2} END{printf "%.2f", s}' "$work/time.txt")
    mem=$(awk -F': ' '/Maximum resident/{printf "%.0f", $2/1024}' "$work/time.txt")
    pages=$(pdfinfo "$work/$tool.pdf" | awk '/^Pages:/{print $2}')
    size=$(( $(stat -c %s "$work/$tool.pdf") / 1024 ))
    printf '%-8s %-10s %8s %8s %9s %7s %9s\n' "$n" "$tool" "$secs" "$cpu" "$mem" "$pages" "$size"
    rm -f "$work/$tool.pdf"
  done
done
