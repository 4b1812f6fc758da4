#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test through CTest; then builds only the threaded tests (CTest
# label "threaded", target surpio_threaded_tests) with ThreadSanitizer and
# runs them again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SURPIO_TEST_BUILD_DIR:-$root/build/test}
tsan=${SURPIO_TSAN_BUILD_DIR:-$root/build/tsan}

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DSURPIO_SANITIZE=ON -DSURPIO_TESTS=ON >/dev/null
cmake --build "$build" --parallel
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300

cmake -S "$root" -B "$tsan" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DSURPIO_TSAN=ON -DSURPIO_TESTS=ON >/dev/null
cmake --build "$tsan" --parallel --target surpio_threaded_tests
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$tsan" --output-on-failure --parallel "$(nproc)" --timeout 300 -L threaded
