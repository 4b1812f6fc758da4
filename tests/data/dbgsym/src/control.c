/* Control unit of the fixture firmware: uses the meter's globals. */
#include "meter.h"

struct TOutput {
  uint8 bPriority;
  uint8 bChannel;
  int32 lLimit;
  enum TRelayState eState;
};

struct TOutput sOutputs[4];
const struct TOutput kDefaultOutput = {1, 2, 3000, rsOn};
static uint32 nTicks = 5;
int16 aiMatrix2D[2][5];

int32 ControlStep(void) {
  nTicks++;
  return sPhase[0].lPower + (int32)lEnergyTotal + kCurve[1] + sOutputs[0].lLimit + (int32)nTicks;
}
