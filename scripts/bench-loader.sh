#!/usr/bin/env bash
# Benchmark of the debug-information loader plug-in (reported, not a test):
# one load of a large generated firmware image through the plug-in's exports
# against gdb reading the same file (gdb -batch -ex 'info variables NOMATCH'),
# wall time and peak memory (maximum resident set) of each, the median of
# several runs. Optimised build in build/bench; the image (1200 units, about
# 21 MB, made by tests/data/dbgsym/gen_big_image.sh) goes to build/ and is
# made again only when the generator or the unit count changes.
#   scripts/bench-loader.sh [runs] [units]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SURPIO_BENCH_BUILD_DIR:-$root/build/bench}
runs=${1:-7}
units=${2:-1200}
generator=$root/tests/data/dbgsym/gen_big_image.sh
image=$root/build/dbgsym_bench_${units}.elf

missing=()
command -v gdb >/dev/null || missing+=(gdb)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURPIO_TESTS=ON >/dev/null
cmake --build "$build" --target dbgsym_loader_bench >/dev/null
bench=$build/bench/dbgsym_loader_bench
library=$build/bin/libdbgsym_elf.so

if [ ! -f "$image" ] || [ "$generator" -nt "$image" ]; then
  echo "Generating $image ($units units; a few minutes)"
  "$generator" "$image" "$units"
fi
info_size=$(readelf -S -W "$image" | sed -n 's/.*\] \.debug_info *[A-Z]* *[0-9a-f]* [0-9a-f]* \([0-9a-f]*\) .*/\1/p')
echo "Image: $(stat -c %s "$image") bytes, .debug_info $((16#$info_size)) bytes"
echo "Loader: $("$bench" "$library" "$image")"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Prints the median wall time (s) and the median peak memory (KiB) of runs of "$@".
measure() {
  local out times=() peaks=()
  out=$(mktemp)
  for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$out" "$@" >/dev/null 2>&1
    read -r t m <"$out"
    times+=("$t")
    peaks+=("$m")
  done
  rm -f "$out"
  echo "$(printf '%s\n' "${times[@]}" | median) $(printf '%s\n' "${peaks[@]}" | median)"
}
read -r loader_time loader_peak < <(measure "$bench" "$library" "$image")
read -r gdb_time gdb_peak < <(measure gdb -batch -ex 'info variables NOMATCH' "$image")

awk -v lt="$loader_time" -v lp="$loader_peak" -v gt="$gdb_time" -v gp="$gdb_peak" -v runs="$runs" 'BEGIN {
  printf "%-8s %10s %12s\n", "", "wall (s)", "peak (MiB)"
  printf "%-8s %10.2f %12.1f\n", "loader", lt, lp / 1024
  printf "%-8s %10.2f %12.1f\n", "gdb", gt, gp / 1024
  printf "loader / gdb: time %.2f, peak memory %.2f (median of %d runs each)\n", lt / gt, lp / gp, runs
}'
