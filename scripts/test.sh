#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test through CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SURPIO_TEST_BUILD_DIR:-$root/build/test}

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DSURPIO_SANITIZE=ON -DSURPIO_TESTS=ON >/dev/null
cmake --build "$build" --parallel
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300

# ---- Fuzz targets ----------------------------------------------------------
# Built apart with clang and libFuzzer (only the targets and the libraries
# they link), then each run briefly from its seeds: enough to catch a target
# that no longer builds or a parser that breaks on well-formed input.
# SURPIO_FUZZ_SECONDS=0 leaves them out; scripts/fuzz.sh runs them longer.
fuzz_seconds=${SURPIO_FUZZ_SECONDS:-4}
if [ "$fuzz_seconds" != 0 ]; then
  fuzz_jobs=$(nproc)
  [ "$fuzz_jobs" -gt 3 ] && fuzz_jobs=3
  "$root/scripts/fuzz.sh" -j "$fuzz_jobs" "$fuzz_seconds"
fi
