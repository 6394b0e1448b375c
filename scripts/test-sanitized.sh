#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs every test there. Any finding in our code fails the
# test that ran into it: memory errors, undefined behaviour and leaks. Leaks of
# third-party libraries alone are suppressed (scripts/lsan.supp).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
dir=build-sanitize
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORDA_SANITIZE=ON -DNORDA_BENCH=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:check_initialization_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
mkdir -p "$dir/xdg-runtime" && chmod 700 "$dir/xdg-runtime"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
