#!/bin/sh
# Builds the firmware model (the device's globals with their debug
# information) from src/ into the given folder (default: this folder). Units
# are named "../src/<file>.c" whatever the folders are, and nothing of the
# build machine is recorded, so the image can be rebuilt and compared.
#   build.sh [output folder] [compiler]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
cc=${2:-gcc}
mkdir -p "$out"
out=$(cd "$out" && pwd)
flags="-m32 -ffreestanding -nostdlib -static -O0 -gz=none -gno-record-gcc-switches \
  -fno-toplevel-reorder -fdebug-prefix-map=$out=. -fdebug-prefix-map=$here=. \
  -fdebug-prefix-map=$here/src=../src -Wl,--build-id=none"
units="system.c meas.c clock.c config.c errlog.c stat.c weavio.c inputs.c outputs.c"
sources=""
for unit in $units; do sources="$sources $here/src/$unit"; done
# shellcheck disable=SC2086
(cd "$out" && "$cc" $flags -g -gdwarf-4 $sources -o "$out/tesk_model.elf")
