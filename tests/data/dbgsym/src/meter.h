/* Measurement data of the fixture firmware. */
#ifndef METER_H
#define METER_H

#include "types.h"

typedef enum { emIdle = 0, emMeasure = 1, emDivert = 2, emFault = 7 } TMeterMode;

enum TRelayState { rsOff, rsOn, rsForced = 5 };

/* Bit fields in 1-, 2- and 4-byte storage units. */
struct TPhaseFlags {
  uint8 bOverload : 1;  /* storage 1 byte, bit 0 */
  uint8 bReverse : 1;   /* bit 1 */
  uint8 bSpare : 6;     /* bits 2..7 */
  uint16 wFiller : 9;   /* storage 2 bytes */
  uint16 wCode : 3;     /* bits 9..11 of the 2-byte unit */
  uint16 wLevel : 4;    /* bits 12..15 */
  uint32 ulCount : 29;  /* storage 4 bytes */
  uint32 ulRange : 3;   /* bits 29..31 */
};

struct THarmonic {
  int16 iReal;
  int16 iImag;
};

struct TPhase {
  int32 lPower;
  uint16 uVoltage;
  uint16 uCurrent;
  struct TPhaseFlags sFlags;
  struct THarmonic aHarm[5];
  TMeterMode eMode;
};

union TSample {
  uint32 ulRaw;
  uint8 abBytes[4];
  struct {
    uint16 wLow;
    uint16 wHigh;
  } sWords;
};

typedef int32 TRow[4];

/* Declared here, defined in meter.c. */
extern struct TPhase sPhase[3];
extern volatile TEnergy lEnergyTotal;
extern const uint16 kCurve[8];

#endif
