#!/usr/bin/env bash
# The benchmark scripts find their peers relative to the repository, never by
# a path of one machine.
set -euo pipefail
source_dir=${1:?source dir}
fail() { echo "FAIL: $*" >&2; exit 1; }

if grep -rnE '(^|[^.[:alnum:]_])/(work|root|home)/' "$source_dir/bench" --include='*.sh' --include='*.py'; then
  fail "a benchmark script names an absolute path of one machine"
fi

# A repository copy with a peer beside it: run.sh must start that peer.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/repo/bench/report" "$work/shared/peers" "$work/build/bin"
cp "$source_dir/bench/report/run.sh" "$source_dir/bench/report/grouped.json" "$work/repo/bench/report/"
cat > "$work/shared/peers/reportlab_grouped.py" <<PEER
import sys
open("$work/peer-started", "w").write(" ".join(sys.argv[1:]))
sys.exit(3)
PEER
"$work/repo/bench/report/run.sh" "$work/build" 5 >/dev/null 2>&1 || true
[ -f "$work/peer-started" ] || fail "run.sh did not start the peer in ../shared/peers"
grep -q -- '--generate 5' "$work/peer-started" || fail "peer started with: $(cat "$work/peer-started")"
echo "ok"
