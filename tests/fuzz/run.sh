#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) in build-fuzz/ and runs each for SECONDS on
# its corpus:
#   tests/fuzz/run.sh [SECONDS] [TARGET...]        (default 60 s, every target)
# New inputs collect in build-fuzz/fuzz/corpus/<target>; the committed seeds
# in tests/fuzz/corpus/<target> are only read. A crash, a leak, undefined
# behaviour, a timeout or an oracle failure is saved under
# build-fuzz/fuzz/findings/<target>/ and makes the script exit with 1.
# Without clang it says so and exits 0.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found (scripts/deps.sh installs it); fuzzing skipped"
  exit 0
fi
build=build-fuzz
cmake -S . -B "$build" -DNORDA_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < "$build/fuzz/targets.txt"   # what this configuration builds
fi
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$PWD/$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for target in "${targets[@]}"; do
  work="$build/fuzz/corpus/$target" findings="$build/fuzz/findings/$target" scratch="$build/fuzz/scratch/$target"
  mkdir -p "$work" "$findings" "$scratch"
  echo "== $target: $seconds s"
  # Run in a scratch folder: files a statement might create stay there.
  if ! (cd "$scratch" && "../../$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
          -print_final_stats=1 -artifact_prefix="$PWD/../../findings/$target/" \
          "../../corpus/$target" "../../../../tests/fuzz/corpus/$target"); then
    echo "== $target: FOUND SOMETHING, see $findings"
    status=1
  fi
done
exit $status
