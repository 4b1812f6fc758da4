/* Outputs of the firmware model: proportional outputs 1 to 4, relays 5 and 6,
   and remote outputs of two further kinds. */
#include "tesk.h"

/* Fills the 26 fields of TOutputCfg in declaration order: the given type, function, name and power
   (also used as lSSRMaxPower), lSSRRegI 100, PWM levels 0 to 100, relay on and off times of 15 s,
   yDXFullPower 1, yTimSchCount 1, and 0 for everything else. */
#define OUT(type, func, name, power)                                                               \
  {                                                                                                \
    type, func, 0, name, 0, 0, power, 0, power, 100, 0, 100, 0, 0, 15, 0, 15, 0, 1, 0, 0, 0, 0, 0, \
        0, 1                                                                                       \
  }

/* Entries follow output numbers 1 to 12; powers are in 0.01 kW, so "Boiler" at 200 is 2.00 kW.
   Each name must fit aDesc[8] with its terminator. */
struct TOutputCfg asOutputCfg[OUTPUTS] = {
    OUT(1, 1, "Boiler", 200), OUT(1, 1, "Pump", 50), OUT(1, 1, "", 50), OUT(1, 1, "", 50),
    OUT(0, 0, "Heater", 150), OUT(0, 0, "", 50),     OUT(2, 0, "", 50), OUT(3, 0, "", 50),
    OUT(0, 0, "", 50),        OUT(0, 0, "", 50),     OUT(0, 0, "", 50), OUT(0, 0, "", 50),
};

/* Left zeroed: the live power, energy and flags start at 0 for every output. */
struct TOutputState asOutputState[OUTPUTS];

/* On at minute 480 (08:00), off at minute 960 (16:00), no flags, 100 % power and an energy limit
   of 500, that is 5.00 kWh. */
#define SCH \
  { 480, 960, 0, 100, 500 }

/* Every output gets two identical schedules, although OUT sets yTimSchCount to 1. */
struct TTimeSch asTimeSch[OUTPUTS][TIME_SCHEDULES] = {
    {SCH, SCH}, {SCH, SCH}, {SCH, SCH}, {SCH, SCH}, {SCH, SCH}, {SCH, SCH},
    {SCH, SCH}, {SCH, SCH}, {SCH, SCH}, {SCH, SCH}, {SCH, SCH}, {SCH, SCH},
};
