#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/) with clang in a build of their own and
# runs each for a given time, seeded from the test fixtures.
#   scripts/fuzz.sh [-j parallel runs] [seconds per target] [target ...]
# Corpora grow in <build>/corpus/<target> and are kept between runs; a fault
# leaves its input in <build>/findings/<target>/ and fails the script. Each
# run is added to <build>/ledger.tsv, whose totals per target are printed at
# the end. Without clang the targets are skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SURPIO_FUZZ_BUILD_DIR:-$root/build/fuzz}

jobs=1
while getopts "j:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    *) echo "usage: $0 [-j N] [seconds] [target ...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:-60}
[ $# -gt 0 ] && shift

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "fuzz: clang not found, fuzz targets skipped"
  exit 0
fi

# SURPIO_WERROR=ON (as CI sets it) makes warnings errors.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSURPIO_FUZZ=ON -DSURPIO_TESTS=OFF -DSURPIO_WERROR="${SURPIO_WERROR:-OFF}" >/dev/null
cmake --build "$build" --target surpio_fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$program")"); done
fi
rm -rf "$build/seeds"
"$build/fuzz/surpio_fuzz_seeds" "$build/seeds"
mkdir -p "$build/logs"
touch "$build/ledger.tsv"

run() {
  local target=$1
  mkdir -p "$build/corpus/$target" "$build/findings/$target" "$build/seeds/$target"
  local log=$build/logs/$target.log status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" "$build/seeds/$target" \
    >"$log" 2>&1 || status=$?
  local executions time
  executions=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  time=$(awk '/^Done [0-9]+ runs in/ {print $5}' "$log")
  printf '%s\t%s\t%s\t%s\t%s\n' "$(date -u +%FT%TZ)" "$target" "${time:-$seconds}" \
    "${executions:-0}" "$status" >>"$build/ledger.tsv"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target found a fault (log: $log)"
    grep -m 3 -E "ERROR|runtime error|Test unit written" "$log" || true
    echo "$target" >>"$build/logs/failed"
    return 0
  fi
  echo "fuzz: $target ${time:-$seconds} s, ${executions:-0} executions"
}

rm -f "$build/logs/failed"
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$target" &
done
wait

echo "fuzz: totals so far (target, seconds, executions, failed runs)"
awk -F'\t' '{s[$2] += $3; e[$2] += $4; if ($5 != 0) f[$2]++}
  END {for (t in s) printf "  %-24s %8d %12d %3d\n", t, s[t], e[t], f[t]}' "$build/ledger.tsv" | sort
[ ! -e "$build/logs/failed" ]
