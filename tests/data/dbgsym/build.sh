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
flags="-m32 -ffreestanding -nostdlib -static -O0 -gz=none -gno-record-gcc-switches \
  -fdebug-prefix-map=$out=. -fdebug-prefix-map=$here=. -fdebug-prefix-map=$here/src=../src \
  -Wl,--build-id=none"
for version in 2 3 4 5; do
  # shellcheck disable=SC2086
  (cd "$out" && "$cc" $flags -g -gdwarf-$version "$here/src/meter.c" "$here/src/control.c" \
    -o "$out/meter_dwarf$version.elf")
done
