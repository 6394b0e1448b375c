#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need.
# As root it installs what is missing; otherwise it prints the one command to run.
set -euo pipefail
packages=(
  cmake g++ make ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
  libsqlite3-dev libpq-dev postgresql-15 libxlsxwriter-dev libgtest-dev googletest
  libharfbuzz-dev libdeflate-dev fonts-dejavu-core
  fonts-liberation poppler-utils libpoppler-qt6-dev qpdf
  xvfb xauth libxml2-utils libxml2-dev zlib1g-dev python3
  python3-openpyxl python3-reportlab python3-xlsxwriter python3-zeep
  gsoap libgsoap-dev
  clang libclang-rt-14-dev
  dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:"
  echo "  apt-get update && apt-get install -y ${missing[*]}"
  exit 1
fi
