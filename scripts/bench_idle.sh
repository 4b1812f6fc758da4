#!/usr/bin/env bash
# Idle benchmark (reported, not a test): the share of one core the program
# uses while connected to the simulated device and idle, measured inside the
# program over 60 s (or the seconds given), on an X server of its own; then
# the same for a bare Qt window with an empty 10 ms timer, for reference.
#   [SURPIO_BENCH_REMOTE_OUTPUTS=1] [SURPIO_BENCH_CHART_TAB=1] scripts/bench_idle.sh [seconds]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
seconds=${1:-60}

if [ "${SURPIO_BENCH_INSIDE:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURPIO_TESTS=ON >/dev/null
  cmake --build "$build" --target bench_idle_main bench_idle_bare surpio_qv_runtime surpio_ttydriver surpio_prtkqs \
    surpio_dbgsym_elf surpio_appcodeckq_kqf surpio_devsim_tool >/dev/null
  SURPIO_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$seconds"
fi

bin=$build/bin
. "$root/scripts/simulated_device.sh"

# Paced at the line's 38400 baud, as a real device answers.
start_simulated_device --baud 38400
write_device_settings bench_idle_main
# SURPIO_BENCH_REMOTE_OUTPUTS=1: outputs 7 to 12 shown as well.
if [ "${SURPIO_BENCH_REMOTE_OUTPUTS:-}" = 1 ]; then
  sed -i 's|</surpio_tesk_settings>|  <remote_outputs_visible>1</remote_outputs_visible>\n</surpio_tesk_settings>|' \
    "$config/bench_idle_main/surpiodesk.xml"
fi
XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_main" "$bin" "$seconds"
QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_bare" "$seconds"
