/*
 * Defines the item table for an output's settings page. It has 26 entries, each with a symbol
 * part, a title pattern and further settings, all under one shared symbol prefix.
 */
#include "desktop/pages/output_items.h"

#include <array>

namespace surpio::desk {

// Both objects are function-local statics, so the table is built on the first call and the
// returned reference stays valid. TPageFrame::AddItems walks kItems in this order, so an entry's
// position is its index in the returned item vector.
const TPageItemTable& OutputItems() {
  // The type has no title: configuration files never hold it.
  static constexpr std::array<TPageItemDef, 26> kItems = {{
      {"yType", "", 0, 1, 0, 1},
      {"yFunc", "Func%d", 1, 1, 0, 1},
      {"yFuncReceived", "FuncRecv%d", 0, 1, 0, 1},
      {"aDesc", "Name%d", 1, 1, 4, 1, 8},
      {"yPrio", "Prio%d", 1, 1, 0, 1},
      {"yPhase", "Phase%d", 1, 1, 0, 1},
      {"lPower", "Power%d", 1, 2, 0, 0.01},
      {"lSSRMinPower", "MinPower%d", 1, 2, 0, 0.01},
      {"lSSRMaxPower", "MaxPower%d", 1, 2, 0, 0.01},
      {"lSSRRegI", "PWM_I%d", 1, 1, 0, 1},
      {"yPWMMinLevel", "PWMRangeMin%d", 1, 1, 0, 1},
      {"yPWMMaxLevel", "PWMRangeMax%d", 1, 1, 0, 1},
      {"yMeasInput", "PMeas%d", 1, 1, 0, 1},
      {"lEnergyLimit", "EnergyLimit%d", 1, 2, 0, 0.01},
      {"lRelayTimeOn", "Time%dOn", 1, 1, 0, 1},
      {"lRelay_TO", "Timer%dOn", 0, 1, 0, 1},
      {"lRelayTimeOff", "Time%dOff", 1, 1, 0, 1},
      {"lRelay_TF", "Timer%dOff", 0, 1, 0, 1},
      {"yDXFullPower", "FullPower%d", 1, 1, 0, 1},
      {"yTest", "Test%d", 0, 1, 0, 1},
      {"lTest_TO", "TestLimit%d", 0, 1, 0, 1},
      {"yPrioCount", "Prepend%d", 1, 1, 0, 1},
      {"yDuplicateTo", "DuplicateTo%d", 1, 1, 0, 1},
      {"yInverted", "Inverted%d", 1, 1, 0, 1},
      {"y3fMode", "Mode3f%d", 1, 1, 0, 1},
      {"yTimSchCount", "TimSchCount%d", 1, 1, 0, 1},
  }};
  // PageItemSymbol combines this shared prefix with each entry, the channel and the row.
  static const TPageItemTable kTable{"../src/outputs.c@asOutputCfg[%d].", kItems};
  return kTable;
}

}  // namespace surpio::desk
