/* Measuring input settings of the firmware model: three current inputs on
   L1 to L3 and a pulse counter. */
#include "tesk.h"

struct TInputCfg asInputCfg[INPUTS] = {
    {0, 0, 0, 1000, 0, 0, 1, 1},
    {1, 0, 0, 1000, 0, 0, 1, 1},
    {2, 0, 0, 1000, 0, 0, 1, 1},
    {0, 0, 1, 1000, 12345, 5000, 1, 1},
};
