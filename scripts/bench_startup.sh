#!/usr/bin/env bash
# Start-up benchmark (reported, not a test): milliseconds from process start
# to the first painted window, for the main window and for a bare Qt 6
# window built with the same toolkit; the median of 10 runs each, on an X
# server of its own (Xvfb). The main window runs over the real runtime
# library when the build has one, else over the stub runtime (empty values).
#   scripts/bench_startup.sh [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/bench
runs=${1:-10}

if [ "${SURPIO_BENCH_INSIDE:-}" != 1 ]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSURPIO_TESTS=ON >/dev/null
  cmake --build "$build" --target bench_startup_main bench_startup_bare qv_stub_good \
    surpio_qv_runtime surpio_ttydriver surpio_prtkqs surpio_dbgsym_elf surpio_appcodeckq_kqf >/dev/null
  SURPIO_BENCH_INSIDE=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$runs"
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
runtime=$build/bin/libqv_runtime.so
[ -f "$runtime" ] || runtime=$build/tests/desktop/stub/libqv_stub_good.so
ln -s "$runtime" "$folder/libqv_runtime.so"
for plugin in ttydriver prtkqs dbgsym_elf appcodeckq_kqf; do
  [ -f "$build/bin/lib$plugin.so" ] && ln -s "$build/bin/lib$plugin.so" "$folder/"
done
export XDG_CONFIG_HOME=$folder/config QT_QPA_PLATFORM=xcb

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
measure() {
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    painted=$("$@" 2>/dev/null)
    echo $(((painted - start) / 1000000))
  done | median
}
bare=$(measure "$build/bench/bench_startup_bare")
main=$(measure "$build/bench/bench_startup_main" "$folder")
echo "bare Qt window: ${bare} ms; main window: ${main} ms (median of $runs; runtime: $(basename "$runtime"))"
awk -v b="$bare" -v m="$main" 'BEGIN { printf "ratio: %.2f\n", m / b }'
