#!/bin/sh
# Writes a large firmware image for the loader's benchmark: UNITS C units
# (default 1200) that share one header of types and each add structures, an
# enumeration and 88 variables of their own (scalars, arrays, structures,
# unions, bit fields, pointers, constant tables, statics), built with
# gcc -m32 -gdwarf-4 into one ELF file. With the defaults the image is about
# 21 MB with 8.5 MB of .debug_info and 106 k variables. Nothing of the build
# machine is recorded, so the same compiler gives the same image.
#   gen_big_image.sh OUTPUT.elf [units] [compiler]
set -eu
[ $# -ge 1 ] || { echo "usage: $0 OUTPUT.elf [units] [compiler]" >&2; exit 2; }
out=$1
units=${2:-1200}
cc=${3:-gcc}
case $units in '' | *[!0-9]*) echo "units must be a number" >&2; exit 2 ;; esac
[ "$units" -ge 1 ] || { echo "units must be at least 1" >&2; exit 2; }
jobs=$(nproc 2>/dev/null || echo 2)
modules=11  # structures of the shared header
variables=88  # per unit

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/src" "$work/obj"

cat >"$work/src/big_types.h" <<'HEADER'
/* Types that every unit of the benchmark image uses. */
#ifndef BIG_TYPES_H
#define BIG_TYPES_H

typedef signed char int8;
typedef unsigned char uint8;
typedef short int16;
typedef unsigned short uint16;
typedef int int32;
typedef unsigned int uint32;
typedef long long int64;
typedef unsigned long long uint64;
typedef uint32 TCounter;
typedef volatile TCounter TLiveCounter;

typedef enum { cmOff, cmManual, cmAuto, cmBoost, cmFault = 9 } TChannelMode;
enum TRelayState { rsOpen, rsClosing, rsClosed, rsOpening, rsStuck = 0x40 };

typedef struct {
  int16 x;
  int16 y;
} TPoint;

struct TFlags {
  uint8 bEnabled : 1;
  uint8 bInverted : 1;
  uint8 bSpare : 6;
  uint16 wLevel : 5;
  uint16 wCode : 11;
  uint32 ulCount : 20;
  uint32 ulRange : 12;
};

typedef struct {
  uint32 ulId;
  int16 iGain;
  uint16 uOffset;
  TChannelMode eMode;
  TPoint aCurve[4];
  char acName[12];
  struct TFlags sFlags;
} TChannel;

typedef union {
  uint32 ulRaw;
  uint8 abBytes[4];
  struct {
    uint16 wLow;
    uint16 wHigh;
  } sWords;
} TSample;

typedef struct TRecord {
  TChannel asChannel[2];
  TSample uSample;
  enum TRelayState eRelay;
  const char *pcLabel;
  struct TRecord *pNext;
  float fScale;
  double dTotal;
  int64 llSum;
  uint64 ullStamp;
} TRecord;

typedef TRecord TRecordTable[3][2];
HEADER

# Module structures, as a firmware's common headers hold them: every unit
# uses them all, so every unit's DWARF repeats them.
awk -v modules="$modules" 'BEGIN {
  split("uint8 int16 uint16 int32 uint32 float TChannelMode TPoint int8 uint64 double TSample", t, " ")
  for (m = 0; m < modules; m++) {
    print "typedef struct {"
    for (i = 0; i < 24; i++) {
      ty = t[(m + i) % 12 + 1]
      if (i % 7 == 3) printf "  %s a%sItem%02d[%d];\n", ty, (i % 2 ? "m" : "M"), i, i % 5 + 2
      else printf "  %s %sField%02d;\n", ty, (i % 3 ? "m" : "M"), i
    }
    printf "} TModule%02d;\n", m
  }
  print "#endif"
}' >>"$work/src/big_types.h"

# One unit per file. Names mix letter cases so that the loader's ordering
# without regard to case has work to do.
awk -v units="$units" -v modules="$modules" -v variables="$variables" -v dir="$work/src" '
function unit(n,    f, u, k, v, p) {
  u = sprintf("%04d", n)
  f = dir "/unit_" u ".c"
  print "/* Benchmark unit " u ". */" > f
  print "#include \"big_types.h\"" > f
  print "" > f
  printf "enum TUnit%sState { us%sIdle, us%sRun, us%sWait", u, u, u, u > f
  for (k = 0; k < 12; k++) printf ", us%sStep%02d", u, k > f
  print ", us" u "Done = 40 };" > f
  print "struct TUnit" u "Block {" > f
  print "  uint32 ulHead;" > f
  print "  int16 aiValues[3][2];" > f
  print "  TChannel sChannel;" > f
  print "  enum TUnit" u "State eState;" > f
  print "  float fLimit;" > f
  print "  uint16 wBits : 3, wMore : 9;" > f
  print "  TSample uLast;" > f
  print "};" > f
  print "struct TUnit" u "Pair { struct TUnit" u "Block sFirst; const TPoint *pOrigin; };" > f
  print "" > f
  for (k = 0; k < modules; k++) printf "TModule%02d sModule%s%02d;\n", k, u, k > f
  for (k = 0; k < variables - modules; k++) {
    v = sprintf("%s%02d", u, k)
    p = k % 4 == 0 ? "static " : ""
    if (k % 11 == 0) print p "TLiveCounter nTicks" v ";" > f
    else if (k % 11 == 1) print p "int16 aiTable" v "[4][3];" > f
    else if (k % 11 == 2) print p "TChannel SChannel" v ";" > f
    else if (k % 11 == 3) print p "TRecord asRecords" v "[2];" > f
    else if (k % 11 == 4) print p "TChannelMode eMode" v " = cmAuto;" > f
    else if (k % 11 == 5) print p "const uint16 kCurve" v "[8] = {1, 2, 3, 5, 8, 13, 21, " k "};" > f
    else if (k % 11 == 6) print p "struct TUnit" u "Block sBlock" v ";" > f
    else if (k % 11 == 7) print p "float FValue" v " = " k ".5f;" > f
    else if (k % 11 == 8) print p "TRecordTable atGrid" v " = {{{{{" k "}}}}};" > f
    else if (k % 11 == 9) print p "struct TUnit" u "Pair *PPair" v ";" > f
    else print p "TSample uSample" v ";" > f
  }
  print "" > f
  # Keep the statics: the compiler drops unused ones with their DWARF.
  print "void *const apUnit" u "Statics[] = {" > f
  for (k = 0; k < variables - modules; k += 4) {
    v = sprintf("%s%02d", u, k)
    if (k % 11 == 0) print "  (void *)&nTicks" v "," > f
    else if (k % 11 == 1) print "  &aiTable" v "," > f
    else if (k % 11 == 2) print "  &SChannel" v "," > f
    else if (k % 11 == 3) print "  &asRecords" v "," > f
    else if (k % 11 == 4) print "  &eMode" v "," > f
    else if (k % 11 == 5) print "  (void *)kCurve" v "," > f
    else if (k % 11 == 6) print "  &sBlock" v "," > f
    else if (k % 11 == 7) print "  &FValue" v "," > f
    else if (k % 11 == 8) print "  &atGrid" v "," > f
    else if (k % 11 == 9) print "  &PPair" v "," > f
    else print "  &uSample" v "," > f
  }
  print "};" > f
  if (n == 0) print "void _start(void) {}" > f
  close(f)
}
BEGIN { for (n = 0; n < units; n++) unit(n) }'

cflags="-m32 -ffreestanding -O0 -g -gdwarf-4 -gz=none -gno-record-gcc-switches \
  -fdebug-prefix-map=$work/src=../src -fdebug-prefix-map=$work=."
# Compile in parallel, then link in unit order.
(cd "$work/src" && ls unit_*.c) | sed 's/\.c$//' >"$work/names"
xargs -P "$jobs" -I{} sh -c "cd '$work' && $cc $cflags -c src/{}.c -o obj/{}.o" <"$work/names"
sed 's/$/.o/' "$work/names" >"$work/objects"
(cd "$work/obj" && "$cc" -m32 -nostdlib -static -Wl,--build-id=none -o "$work/image.elf" \
  @"$work/objects")
mkdir -p "$(dirname "$out")"
mv "$work/image.elf" "$out"
