#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
mkdir -p build/xdg-runtime && chmod 700 build/xdg-runtime
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
