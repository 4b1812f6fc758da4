#!/usr/bin/env bash
# Runs Surpiodesk against the simulated Surpio Tesk: installs the Debian
# packages that are missing, builds the Release kind, starts the simulated
# device with the firmware model on a pseudo-terminal, and starts the program
# with a configuration folder of its own (a temporary XDG_CONFIG_HOME) whose
# settings file names that terminal as the serial driver's port. Press
# Connect: live values show within seconds. Your own settings stay untouched;
# the device and the folder go when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/release
bin=$build/bin

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURPIO_TESTS=OFF >/dev/null
cmake --build "$build" --parallel

config=$(mktemp -d)
device_pid=
cleanup() {
  [ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null && wait "$device_pid" 2>/dev/null
  rm -rf "$config"
}
trap cleanup EXIT

"$bin/surpio_devsim" --tesk >"$config/device.out" 2>"$config/device.err" &
device_pid=$!
for _ in $(seq 50); do
  [ -s "$config/device.out" ] && break
  kill -0 "$device_pid" 2>/dev/null || { cat "$config/device.err" >&2; exit 1; }
  sleep 0.1
done
port=$(head -n 1 "$config/device.out")
[ -n "$port" ] || { echo "The simulated device did not start." >&2; exit 1; }

# The serial driver plug-in's identifier, as the settings file stores it.
driver_id=$(sed -n 's/.*kId\[\] = u"\([^"]*\)";.*/\1/p' "$root/plugins/ttydriver/exports.cpp")
mkdir -m 700 "$config/surpiodesk"
cat >"$config/surpiodesk/surpiodesk.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<surpio_tesk_settings>
  <device_drivers>
    <device_driver>
      <id>$driver_id</id>
      <content>
        <serial_driver_configuration>
          <port>$port</port>
          <baud_rate>9</baud_rate>
          <data_bits>1</data_bits>
          <stop_bits>0</stop_bits>
          <parity>0</parity>
          <read_timeout>500</read_timeout>
          <inter_byte_timeout>5</inter_byte_timeout>
        </serial_driver_configuration>
      </content>
    </device_driver>
  </device_drivers>
</surpio_tesk_settings>
XML

echo "Simulated Surpio Tesk on $port; press Connect in the window."
XDG_CONFIG_HOME=$config "$bin/surpiodesk"
