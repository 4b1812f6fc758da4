/* Measurement unit of the fixture firmware: globals of every shape. */
#include "meter.h"

struct TPhase sPhase[3];
volatile TEnergy lEnergyTotal = 1;
const uint16 kCurve[8] = {0, 10, 40, 90, 160, 250, 360, 490};

int16 aiMatrix[3][4];
TRow aRows[2];
union TSample uSample;
union TSample auSamples[4];
TMeterMode eMeterMode = emMeasure;
enum TRelayState aeRelays[6];
int64 llImported;
uint64 ullExported;
float fFrequency;
double dEfficiency;
_Bool bReady;
char cGrid = 'N';
const char* pName = "meter";
struct TPhase* pActive = &sPhase[1];
const struct TPhase* const pcFirst = &sPhase[0];
/* Internal linkage: this counter is separate from the nTicks of control.c, which starts at 5. */
static uint32 nTicks;

void _start(void) {
  /* Goes through a local, so the function also has a stack variable. */
  int32 stackLocal = (int32)nTicks;
  nTicks = (uint32)stackLocal + 1u;
}
