#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test through CTest; then builds only the threaded tests (CTest
# label "threaded", target surpio_threaded_tests) with ThreadSanitizer and
# runs them again. Warnings are errors in these builds (SURPIO_WERROR); the
# benchmark programs are built with the tests but not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SURPIO_TEST_BUILD_DIR:-$root/build/test}
tsan=${SURPIO_TSAN_BUILD_DIR:-$root/build/tsan}

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DSURPIO_SANITIZE=ON -DSURPIO_TESTS=ON -DSURPIO_WERROR=ON >/dev/null
cmake --build "$build" --parallel
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300

cmake -S "$root" -B "$tsan" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DSURPIO_TSAN=ON -DSURPIO_TESTS=ON -DSURPIO_WERROR=ON >/dev/null
cmake --build "$tsan" --parallel --target surpio_threaded_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$tsan" --output-on-failure --parallel "$(nproc)" --timeout 300 -L threaded

# ---- Fuzz targets ----------------------------------------------------------
# Built apart with clang and libFuzzer (only the targets and the libraries
# they link), then each run briefly from its seeds: enough to catch a target
# that no longer builds or a parser that breaks on well-formed input.
# SURPIO_FUZZ_SECONDS=0 leaves them out; scripts/fuzz.sh runs them longer.
fuzz_seconds=${SURPIO_FUZZ_SECONDS:-4}
if [ "$fuzz_seconds" != 0 ]; then
  fuzz_jobs=$(nproc)
  [ "$fuzz_jobs" -gt 3 ] && fuzz_jobs=3
  SURPIO_WERROR=ON "$root/scripts/fuzz.sh" -j "$fuzz_jobs" "$fuzz_seconds"
fi
