/* Measurement and status of the firmware model. */
#include "tesk.h"

struct TPhase sPhase[PHASES + 1];
struct TMeas sMeas = {0, 2304};
struct TStatusFlags sFlags;
struct TInCheck sInCheck[INPUTS];
