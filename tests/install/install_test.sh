#!/usr/bin/env bash
# The Debian packages, installed into a fresh root with dpkg: the installed
# tools run from there (the batch tool writes a small report, the demo host
# loads the installed plug-in), and removing the packages leaves nothing.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?build folder}")
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/packages" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
mapfile -t packages < <(ls "$work"/packages/*.deb)
[ "${#packages[@]}" -eq 4 ] || fail "expected 4 packages, got: ${packages[*]##*/}"

# An empty dpkg database of its own; the system's libraries (Qt, libpq) are
# not in it, hence --force-depends. The root has no shell to run maintainer
# scripts in: the packages' are empty (the ldconfig trigger does their work),
# so they run outside it, and no trigger runs.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg=(dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless --no-triggers --log=/dev/null)
"${dpkg[@]}" -i "${packages[@]}" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
libdir=$root/usr/lib/$multiarch
for file in usr/bin/ven111-report usr/bin/ven111-services usr/bin/ven111-demo-db usr/bin/ven111-demo-host \
            "usr/lib/$multiarch/norda/libven111.so" "usr/lib/$multiarch/libnordadb.so.0" \
            "usr/lib/$multiarch/libnordadb.so" usr/include/norda/nordadb.h usr/include/norda/ven111_plugin.h \
            usr/share/norda-ven111/layouts/pprelatorio.json usr/share/norda-ven111/languages/messagebox.json \
            usr/share/norda-ven111/contracts/WSCargas/WSCargas.contract \
            usr/share/norda-ven111/postgresql/routines.sql usr/share/doc/norda-ven111/copyright; do
  [ -e "$root/$file" ] || fail "not installed: /$file"
done

# The installed programs, with the installed database layer (a real system
# finds it in its library directory without help).
export LD_LIBRARY_PATH=$libdir QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/xdg}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
status=0
"$root/usr/bin/ven111-report" --help >"$work/help.txt" 2>&1 || status=$?
grep -q -- '--empresa' "$work/help.txt" || { cat "$work/help.txt" >&2; fail "ven111-report --help shows no usage"; }
[ "$status" -le 2 ] || fail "ven111-report --help ended with $status"
"$root/usr/bin/ven111-demo-db" --out "$work/demo.db" --orders 40 >/dev/null || fail "ven111-demo-db failed"
"$root/usr/bin/ven111-report" --db "$work/demo.db" --user DEMO --empresa 1 --de 01/12/2025 --ate 30/11/2026 \
  --pdf "$work/ven111.pdf" --csv "$work/ven111.csv" || fail "ven111-report failed"
head -c 5 "$work/ven111.pdf" | grep -q '%PDF-' || fail "no PDF written"
[ "$(wc -l <"$work/ven111.csv")" -gt 1 ] || fail "the report has no rows"
"$root/usr/bin/ven111-demo-host" --db "$work/demo.db" --user DEMO --modal 0 >"$work/host.txt" 2>&1 \
  || { cat "$work/host.txt" >&2; fail "the demo host did not run the installed plug-in"; }
"$root/usr/bin/ven111-services" --counts >/dev/null || fail "ven111-services failed"

"${dpkg[@]}" -P norda-ven111-tools norda-ven111-dev norda-ven111-postgresql norda-ven111 >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log" >&2; fail "dpkg -P failed"; }
left=$(cd "$root" && find . -mindepth 1 -not -path './var/lib/dpkg*' -not -path './var/lib' -not -path './var' \
       -not -type d -print)
[ -z "$left" ] || fail "left after removal: $left"
echo "install_test: 4 packages installed, run and removed"
