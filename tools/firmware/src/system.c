/* Identity, counters and store requests of the firmware model. */
#include "tesk.h"

struct TDevice sDevice = {6, "STKEA30020B1", 0x5E0A1C27u};
uint32 lFRC;
struct TEEPROM sEEPROM;
uint8 bReset;

void _start(void) {
  for (;;) lFRC++;
}
