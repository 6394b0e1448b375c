#!/usr/bin/env bash
# The main job: installs what is missing, builds, generates the demo database
# and opens the VEN111 report window in the demo host. Without a display it
# writes the report with the batch tool instead and says where it is.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
out=build/demo
mkdir -p "$out"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PWD/build/xdg-runtime}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
db="$out/demo.db"
rm -f "$db"
build/bin/ven111-demo-db --out "$db" --orders "${DEMO_ORDERS:-2000}"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  exec build/bin/ven111-demo-host --db "$db" --user DEMO --modal 1
fi

echo "No display: writing the report with the batch tool instead."
today=$(date +%d/%m/%Y)
year_ago=$(date -d '-1 year +1 day' +%d/%m/%Y)
build/bin/ven111-report --db "$db" --user DEMO --empresa 1 --de "$year_ago" --ate "$today" \
  --pdf "$out/ven111.pdf" --xlsx "$out/ven111.xlsx"
echo "Report written to $out/ven111.pdf (rows in $out/ven111.xlsx)."
echo "To see the window without a desktop: xvfb-run -a ./run.sh (or run it under any X display)."
