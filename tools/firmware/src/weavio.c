/* External (Weavio) network of the firmware model. */
#include "tesk.h"

uint8 bNetPresent = 1;
