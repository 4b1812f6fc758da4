/* Error log of the firmware model: a date and a code per entry, newest first. */
#include "tesk.h"

TPackedDate alErrDates[ERROR_LOG_ENTRIES] = {PACKED_DATE(2024, 6, 21, 6, 2, 30),
                                             PACKED_DATE(2024, 6, 20, 8, 15, 0)};
uint8 abErrCodes[ERROR_LOG_ENTRIES] = {7, 3};
uint8 bClearErrLog;
