#!/usr/bin/env bash
# Idle benchmark (reported, not a test): the share of one core the program
# uses while connected to the simulated device and idle, measured inside the
# program over 60 s (or the seconds given), on an X server of its own; then
# the same for a bare Qt window with an empty 10 ms timer, for reference.
#   scripts/bench_idle.sh [seconds]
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

config=$(mktemp -d)
device_pid=
cleanup() {
  [ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null && wait "$device_pid" 2>/dev/null
  rm -rf "$config"
}
trap cleanup EXIT
# Paced at the line's 38400 baud, as a real device answers.
"$build/bin/surpio_devsim" --tesk --baud 38400 >"$config/device.out" 2>"$config/device.err" &
device_pid=$!
for _ in $(seq 50); do
  [ -s "$config/device.out" ] && break
  sleep 0.1
done
port=$(head -n 1 "$config/device.out")
[ -n "$port" ] || { echo "The simulated device did not start." >&2; exit 1; }
driver_id=$(sed -n 's/.*kId\[\] = u"\([^"]*\)";.*/\1/p' "$root/plugins/ttydriver/exports.cpp")
# The program keeps its settings in a folder named after the executable.
mkdir -m 700 "$config/bench_idle_main"
cat >"$config/bench_idle_main/surpiodesk.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<surpio_tesk_settings><device_drivers><device_driver><id>$driver_id</id><content>
<serial_driver_configuration><port>$port</port><baud_rate>9</baud_rate><data_bits>1</data_bits>
<stop_bits>0</stop_bits><parity>0</parity><read_timeout>500</read_timeout>
<inter_byte_timeout>5</inter_byte_timeout></serial_driver_configuration>
</content></device_driver></device_drivers></surpio_tesk_settings>
XML
XDG_CONFIG_HOME=$config QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_main" "$build/bin" "$seconds"
QT_QPA_PLATFORM=xcb "$build/bench/bench_idle_bare" "$seconds"
