#!/usr/bin/env bash
# Idle benchmark (reported, not a test): the share of one core the program
# uses while connected to the simulated device and idle, measured inside the
# program over 60 s (or the seconds given), on an X server of its own; then
# the same for a bare Qt window with an empty 10 ms timer, for reference.
#   [SURPIO_BENCH_REMOTE_OUTPUTS=1] [SURPIO_BENCH_CHART_TAB=1 [SURPIO_BENCH_CHART_PERIOD=index]]
#   [SURPIO_BENCH_RING_READS=1] scripts/bench_idle.sh [seconds]
# SURPIO_BENCH_CHART_TAB=1 shows the real-time chart with its seven slots,
# sampled each second or at the given index of its period table (5 = 60 s);
# SURPIO_BENCH_RING_READS=1 then reports the share of the line's time that
# the chart's ring reads took (their bytes at 38400 baud, 10 bits each).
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
if [ "${SURPIO_BENCH_RING_READS:-}" = 1 ]; then
  start_simulated_device --baud 38400 --read-counts "$config/reads.txt"
else
  start_simulated_device --baud 38400
fi
write_device_settings bench_idle_main
# SURPIO_BENCH_REMOTE_OUTPUTS=1: outputs 7 to 12 shown as well.
if [ "${SURPIO_BENCH_REMOTE_OUTPUTS:-}" = 1 ]; then
  sed -i 's|</surpio_tesk_settings>|  <remote_outputs_visible>1</remote_outputs_visible>\n</surpio_tesk_settings>|' \
    "$config/bench_idle_main/surpiodesk.xml"
fi
if [ "${SURPIO_BENCH_RING_READS:-}" = 1 ]; then
  # The device counts the reads from the moment the measurement starts.
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_main" "$bin" "$seconds" \
    2>"$config/bench.err" &
  bench_pid=$!
  until grep -q '^measuring$' "$config/bench.err" 2>/dev/null; do
    kill -0 "$bench_pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -USR1 "$device_pid"
  wait "$bench_pid"
  stop_simulated_device
  awk -v s="$seconds" '
    { all += $3 }
    /asChartData/ { reads = $2 }
    /asChartData|wChartDataPtrCopy|sChartTimeStamp/ { bytes += $3 }
    END { printf "ring read requests: %d, %d bytes over %d s: %.2f %% of the line (all reads: %d bytes, %.2f %%)\n",
                 reads, bytes, s, 100 * bytes * 10 / 38400 / s, all, 100 * all * 10 / 38400 / s }' \
    "$config/reads.txt"
else
  XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_main" "$bin" "$seconds"
fi
QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_bare" "$seconds"
