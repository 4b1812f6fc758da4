/* Statistics of the firmware model. */
#include "tesk.h"

uint8 abStatAssign[PHASES][STAT_KINDS][STAT_TARIFFS] = {{{1}}, {{2}}, {{3}}};
