/*
 * Builds, once and on first use, the ordered table of main item definitions. Each row pairs a
 * title with a symbol made of a firmware source-unit prefix and a variable path, plus usage,
 * digits, format, multiplier and element count. Small helpers start a row as a shown value or as a
 * parameter, then adjust it for power scaling or text. The family title functions are used both
 * here and by the code that later looks items up by title, so both sides get identical strings.
 */
#include "desktop/shell/items/main_items_table.h"

#include <array>

namespace surpio::desk {
namespace {

// Units of the device firmware that hold the main items' variables.
constexpr std::string_view kSystem = "../src/system.c@";
constexpr std::string_view kMeas = "../src/meas.c@";
constexpr std::string_view kClock = "../src/clock.c@";
constexpr std::string_view kConfig = "../src/config.c@";
constexpr std::string_view kErrLog = "../src/errlog.c@";
constexpr std::string_view kStat = "../src/stat.c@";
constexpr std::string_view kWeavio = "../src/weavio.c@";

// Indexed by kind. StatConfigTitle reads it with at(), so a kind outside 0 to 2 throws
// std::out_of_range.
constexpr std::array<std::string_view, kStatKinds> kStatKindNames = {"Cons", "Surp", "Prod"};

std::string Symbol(std::string_view unit, std::string_view path) {
  return std::string(unit) + std::string(path);
}

// The other fields keep the TMainItemDef defaults: usage kUsageValue, one digit, decimal format,
// multiplier 1 and count 1.
TMainItemDef Value(std::string title, std::string symbol) {
  return {std::move(title), std::move(symbol)};
}

TMainItemDef Param(std::string title, std::string symbol) {
  TMainItemDef item{std::move(title), std::move(symbol)};
  item.Usage = kUsageParam;
  return item;
}

// Power in 0.01 kW steps, shown with two decimals.
TMainItemDef Power(TMainItemDef item) {
  // Example: a raw 1234 in 0.01 kW steps reads 12.34.
  item.Digits = 2;
  item.Multiplier = 0.01;
  return item;
}

TMainItemDef Text(TMainItemDef item, std::int32_t length) {
  // Count holds the character length here: 16 for both the version string and the description.
  item.Format = shared::ifAscii;
  item.Count = length;
  return item;
}

std::vector<TMainItemDef> Build() {
  std::vector<TMainItemDef> items;
  // The order of the add calls is the definition order, so moving a row changes the order in which
  // items are created in the list.
  const auto add = [&](TMainItemDef item) { items.push_back(std::move(item)); };

  add(Value("FRC", Symbol(kSystem, "lFRC")));
  add(Value("DKVersion", Symbol(kSystem, "sDevice.lDKVersion")));
  add(Text(Value("FWVersionString", Symbol(kSystem, "sDevice.acFWVersion")), 16));
  // Loop indices 0 to 2 give the titles PowerL1 to PowerL3 but the symbols sPhase[0] to sPhase[2].
  for (int phase = 0; phase < 3; ++phase) {
    add(Power(Value("PowerL" + std::to_string(phase + 1),
                    Symbol(kMeas, "sPhase[" + std::to_string(phase) + "].lPower"))));
  }
  add(Power(Value("PowerSum", Symbol(kMeas, "sMeas.lPowerSum"))));
  add(Value("ErrorImpulsesL1", Symbol(kMeas, "sFlags.bErrImpulsesL1:1")));
  add(Value("ErrorDCOverload", Symbol(kMeas, "sFlags.bErrDC_Overload:1")));
  add(Value("InfLowTarif", Symbol(kMeas, "sFlags.bInfLowTarif:1")));
  add(Value("InfDuomix", Symbol(kMeas, "sFlags.bInfDuomix:1")));
  add(Value("InfTestActive", Symbol(kMeas, "sFlags.bInfTestActive:1")));
  add(Value("InfIsDST", Symbol(kMeas, "sFlags.bInfIsDST:1")));
  add(Param("RegMode", Symbol(kConfig, "sCtrl.bRegMode")));
  add(Power(Param("PowerOffset", Symbol(kConfig, "sCtrl.lPowerOffset"))));
  add(Param("PWMFreq", Symbol(kConfig, "sCtrl.bPWMFreq")));
  TMainItemDef v1 = Value("V1", Symbol(kMeas, "sMeas.iV1"));
  // V1 is in tenths; for example, a raw 2305 reads 230.5 with the default single digit.
  v1.Multiplier = 0.1;
  add(v1);
  add(Param("TestNonBlocking", Symbol(kConfig, "sCtrl.bTestNonBlocking")));
  add(Param("TestTimeLimit", Symbol(kConfig, "sCtrl.wTestTimeLimit")));
  add(Text(Param("Description", Symbol(kConfig, "sCtrl.acDescription")), 16));
  add(Param("DelayTimeDX", Symbol(kConfig, "sDX.lDelayTime")));
  add(Power(Param("DXProductionLimit", Symbol(kConfig, "sDX.lProductionLimit"))));
  add(Value("TimeDX", Symbol(kConfig, "sDX.lTimeDX_Production")));
  add(Value("Day", Symbol(kClock, "sClock.bDay")));
  add(Value("Month", Symbol(kClock, "sClock.bMonth")));
  add(Value("Year", Symbol(kClock, "sClock.wYear")));
  add(Value("Hour", Symbol(kClock, "sClock.bHour")));
  add(Value("Min", Symbol(kClock, "sClock.bMin")));
  add(Value("Sec", Symbol(kClock, "sClock.bSec")));
  add(Param("SetDay", Symbol(kClock, "sClockSet.bDay")));
  add(Param("SetMonth", Symbol(kClock, "sClockSet.bMonth")));
  add(Param("SetYear", Symbol(kClock, "sClockSet.wYear")));
  add(Param("SetHour", Symbol(kClock, "sClockSet.bHour")));
  add(Param("SetMin", Symbol(kClock, "sClockSet.bMin")));
  add(Param("SetSec", Symbol(kClock, "sClockSet.bSec")));
  add(Value("IsDST", Symbol(kClock, "sTime.bIsDST")));
  add(Param("UseDST", Symbol(kClock, "sTime.bUseDST")));
  add(Param("TimeSync", Symbol(kClock, "sTime.bSync")));
  add(Param("TimeZone", Symbol(kClock, "sTime.bZone")));
  add(Value("DayOfWeek", Symbol(kClock, "sClock.bDayOfWeek")));
  add(Param("DXResetType", Symbol(kConfig, "sDX.bResetType")));
  add(Param("DXResetHour", Symbol(kConfig, "sDX.bResetHour")));
  add(Param("DXResetMin", Symbol(kConfig, "sDX.bResetMin")));
  add(Value("SunriseHour", Symbol(kClock, "sSun.bRiseHour")));
  add(Value("SunriseMin", Symbol(kClock, "sSun.bRiseMin")));
  add(Param("Latitude", Symbol(kClock, "sSun.iLatitude")));
  add(Param("Longitude", Symbol(kClock, "sSun.iLongitude")));
  // Each input-check item is an array of kInputCheckSamples elements. For example, input 2 gives
  // "InputCheck2" on sInCheck[2].awCSamples.
  for (int input = 0; input < kInputCheckInputs; ++input) {
    TMainItemDef check = Value(InputCheckTitle(input),
                               Symbol(kMeas, "sInCheck[" + std::to_string(input) + "].awCSamples"));
    check.Count = kInputCheckSamples;
    add(check);
  }
  add(Value("EEDisableReg", Symbol(kSystem, "sEEPROM.bDisableReg:1")));
  add(Value("EEWriteConfig", Symbol(kSystem, "sEEPROM.bWriteConfig:1")));
  add(Param("Reset", Symbol(kSystem, "bReset")));
  for (int entry = 0; entry < kErrorLogEntries; ++entry) {
    const std::string index = "[" + std::to_string(entry) + "]";
    TMainItemDef date = Value(ErrorLogDatesTitle(entry), Symbol(kErrLog, "alErrDates" + index));
    // Only the dates take the date-time format; the codes stay decimal.
    date.Format = shared::ifDateTime;
    add(date);
    add(Value(ErrorLogCodesTitle(entry), Symbol(kErrLog, "abErrCodes" + index)));
  }
  add(Value("ClearErrorLog", Symbol(kErrLog, "bClearErrLog")));
  TMainItemDef serial = Value("SerialNumber", Symbol(kSystem, "sDevice.lSerialNumber"));
  // The serial number is shown in hexadecimal.
  serial.Format = shared::ifHex;
  add(serial);
  add(Value("ErrorWeavio", Symbol(kMeas, "sFlags.bErrWeavio:1")));
  add(Value("ENCpresent", Symbol(kWeavio, "bNetPresent")));
  for (int phase = 0; phase < kStatPhases; ++phase) {
    for (int kind = 0; kind < kStatKinds; ++kind) {
      // Example: phase 1, kind 0 gives the title "StatConfig1Cons" and a symbol ending in
      // "abStatAssign[1][0][0]". Only element 0 of the innermost array is mapped.
      add(Param(StatConfigTitle(phase, kind),
                Symbol(kStat, "abStatAssign[" + std::to_string(phase) + "][" +
                                  std::to_string(kind) + "][0]")));
    }
  }
  return items;
}

}  // namespace

std::string InputCheckTitle(int input) { return "InputCheck" + std::to_string(input); }

std::string ErrorLogDatesTitle(int entry) { return "ErrorLogDates" + std::to_string(entry); }

std::string ErrorLogCodesTitle(int entry) { return "ErrorLogCodes" + std::to_string(entry); }

std::string StatConfigTitle(int phase, int kind) {
  return "StatConfig" + std::to_string(phase) + std::string(kStatKindNames.at(kind));
}

const std::vector<TMainItemDef>& MainItems() {
  // A function-local static, built on the first call and initialized once even when first calls
  // run concurrently. The returned reference stays valid for the program's lifetime.
  static const std::vector<TMainItemDef> items = Build();
  return items;
}

}  // namespace surpio::desk
