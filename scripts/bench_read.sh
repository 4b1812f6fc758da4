#!/usr/bin/env bash
# Configuration read benchmark (reported, not a test): forced reads of the
# whole configuration from the simulated device paced at 38400 baud, each
# timed against the wire time of the bytes the device counted both ways (10
# bits a byte); on an X server of its own.
#   scripts/bench_read.sh [reads]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
reads=${1:-5}

if [ "${SURPIO_BENCH_INSIDE:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURPIO_TESTS=ON >/dev/null
  cmake --build "$build" --target bench_read_main surpio_qv_runtime surpio_ttydriver surpio_prtkqs \
    surpio_dbgsym_elf surpio_appcodeckq_kqf surpio_devsim_tool >/dev/null
  SURPIO_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$reads"
fi

bin=$build/bin
. "$root/scripts/simulated_device.sh"

start_simulated_device --baud 38400
write_device_settings bench_read_main
XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$build/bench/bench_read_main" "$bin" "$device_pid" 38400 "$reads"
