/* Regulation and surplus (DX) settings of the firmware model. */
#include "tesk.h"

struct TControl sCtrl = {-500, 0, 0, 0, 0, "Simulated unit"};
struct TDX sDX = {7200, 500, 0, 0, 6, 0};
