#!/usr/bin/env bash
# Benchmarks of the communication kernel against the simulated device on a
# paced line (not part of CI; they take a few minutes): a full collection
# read at 38400 baud against its wire time, periodic reads at 115200 baud
# against the line's bound with the worker's CPU use, and a 1 MiB firmware
# download at 115200 baud with its progress. Optimised build in build/bench.
# Arguments go to the benchmark program (e.g. --gtest_filter=*Periodic*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SURPIO_BENCH_BUILD_DIR:-$root/build/bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSURPIO_TESTS=ON >/dev/null
cmake --build "$build" --target com_kernel_bench
"$build/tests/com_kernel_bench" "$@"
