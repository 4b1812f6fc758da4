#!/usr/bin/env bash
# Runs Surpiodesk against the simulated Surpio Tesk: installs the Debian
# packages that are missing, builds the Release kind, starts the simulated
# device with the firmware model on a pseudo-terminal (answering at the
# line's pace), and starts the program with a configuration folder of its
# own (a temporary XDG_CONFIG_HOME) whose settings file names that terminal
# as the serial driver's port. Press
# Connect: live values show within seconds. Your own settings stay untouched;
# the device and the folder go when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
bin=$build/bin

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURPIO_TESTS=OFF >/dev/null
cmake --build "$build" --parallel

. "$root/scripts/simulated_device.sh"

# Paced like a real line at the speed the driver sets, so the program reads
# no faster than it would from a device.
start_simulated_device --baud line
write_device_settings surpiodesk

echo "Simulated Surpio Tesk on $port; press Connect in the window."
XDG_CONFIG_HOME=$config "$bin/surpiodesk"
