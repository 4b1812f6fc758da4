/* External (Weavio) network of the firmware model. */
#include "tesk.h"

uint8 bNetPresent = 1;

struct TExt sExt;
struct TStation asStation[EXT_STATIONS];
struct TMap asMap[EXT_MAPS];
struct TStationMap asStationMap[EXT_STATION_MAPS];
struct TExtOut asExtOut[EXT_OUTPUTS];
struct TExtCtrl sExtCtrl;
