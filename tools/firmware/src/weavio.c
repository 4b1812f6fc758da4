/* External (Weavio) network of the firmware model. */
#include "tesk.h"

uint8 bNetPresent = 1;

struct TExt sExt;
struct TStation asStation[EXT_STATIONS];
struct TMap asMap[EXT_MAPS];
struct TStationMap asStationMap[EXT_STATION_MAPS];
/* Outputs 7 to 12 as their stations know them. */
struct TExtOut asExtOut[EXT_OUTPUTS] = {
    [6] = {"Remote 7"},  [7] = {"Remote 8"},   [8] = {"Remote 9"},
    [9] = {"Remote 10"}, [10] = {"Remote 11"}, [11] = {"Remote 12"},
};
struct TExtCtrl sExtCtrl;
