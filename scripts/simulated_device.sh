# Sourced by run.sh and bench_idle.sh: starts the simulated Surpio Tesk on a
# pseudo-terminal and writes a settings file that names that terminal as the
# serial driver's port. The caller sets root and bin; sourcing makes config, a
# temporary folder for the settings, and at exit stops the device and removes
# the folder.

config=$(mktemp -d)
device_pid=
stop_simulated_device() {
  [ -n "$device_pid" ] && kill "$device_pid" 2>/dev/null && wait "$device_pid" 2>/dev/null
  device_pid=
}
trap 'stop_simulated_device; rm -rf "$config"' EXIT

# start_simulated_device [option...]: sets port.
start_simulated_device() {
  "$bin/surpio_devsim" --tesk "$@" >"$config/device.out" 2>"$config/device.err" &
  device_pid=$!
  for _ in $(seq 50); do
    [ -s "$config/device.out" ] && break
    kill -0 "$device_pid" 2>/dev/null || { cat "$config/device.err" >&2; exit 1; }
    sleep 0.1
  done
  port=$(head -n 1 "$config/device.out")
  [ -n "$port" ] || { echo "The simulated device did not start." >&2; exit 1; }
}

# write_device_settings program-name: the settings file of that program (it
# keeps them in a folder named after its executable) in $config.
write_device_settings() {
  # The serial driver plug-in's identifier, as the settings file stores it.
  local driver_id
  driver_id=$(sed -n 's/.*kId\[\] = u"\([^"]*\)";.*/\1/p' "$root/plugins/ttydriver/exports.cpp")
  mkdir -m 700 "$config/$1"
  cat >"$config/$1/surpiodesk.xml" <<XML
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
}
