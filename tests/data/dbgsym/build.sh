#!/bin/sh
# Builds the fixture firmware images from src/ into the given folder (default:
# this folder). Units are named "../src/<file>.c" whatever the folders are,
# and nothing of the build machine is recorded, so the images can be rebuilt
# and compared.
#   build.sh [output folder] [compiler]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
cc=${2:-gcc}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cflags="-m32 -ffreestanding -O0 -gz=none -gno-record-gcc-switches \
  -fdebug-prefix-map=$out=. -fdebug-prefix-map=$here=. -fdebug-prefix-map=$here/src=../src"
ldflags="-m32 -nostdlib -static -Wl,--build-id=none"
for version in 2 3 4 5; do
  # shellcheck disable=SC2086
  (cd "$out" && "$cc" $cflags $ldflags -g -gdwarf-$version "$here/src/meter.c" \
    "$here/src/control.c" -o "$out/meter_dwarf$version.elf")
done
# One image of two objects built for different DWARF versions, as an
# application built for DWARF 4 beside a C library built for DWARF 5: the
# DWARF 5 unit comes first.
# shellcheck disable=SC2086
(cd "$out" && "$cc" $cflags -g -gdwarf-5 -c "$here/src/control.c" -o "$out/control_dwarf5.o" &&
  "$cc" $cflags -g -gdwarf-4 -c "$here/src/meter.c" -o "$out/meter_dwarf4.o" &&
  "$cc" $ldflags "$out/control_dwarf5.o" "$out/meter_dwarf4.o" -o "$out/meter_mixed_dwarf4_5.elf")
rm -f "$out/control_dwarf5.o" "$out/meter_dwarf4.o"
