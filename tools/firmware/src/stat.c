/* Statistics of the firmware model. */
#include "tesk.h"

uint8 abStatAssign[PHASES][STAT_KINDS][STAT_TARIFFS] = {{{1}}, {{2}}, {{3}}};

struct TStat sStat = {.sDayDateStamp = (2026u << 16) | (3u << 8) | 1u, .lChartPeriod = 0};
struct TStatCtrl sStatCtrl;
uint8 yStatChartModified;
