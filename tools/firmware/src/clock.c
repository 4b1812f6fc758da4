/* Device clock, time settings and sun of the firmware model. */
#include "tesk.h"

struct TClock sClock = {0, 0, 12, 21, 6, 4, 2024};
struct TClock sClockSet;
struct TTimeSettings sTime = {1, 1, 0, 13};
struct TSun sSun = {4, 52, 50, 15};
