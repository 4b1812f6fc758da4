/*
 * Holds the message table: a fixed array with a key and a built-in text for each TMsg slot, and an
 * array of current texts, built on first use, that Message reads and SetMessageByKey or
 * ResetMessages overwrite. Lookup by key scans the fixed array in order, and InstallMessageTable
 * hands that same scan to the binding's lookup hook, so helpers there see the current texts too.
 */
#include "desktop/shell/message_table.h"

#include <array>
#include <optional>

#include "desktop/binding/message_lookup.h"

namespace surpio::desk {

namespace {

// One row of the fixed table: the language key, empty when no language file fills the slot, and
// the English text used until a translation replaces it.
struct TSlot {
  std::string_view Key;
  std::string_view BuiltIn;
};

// Message and MessageKey index kSlots by the enum's value, so its rows must keep the enum's order;
// a missing row shifts every later text onto the wrong id.
constexpr std::size_t kCount = static_cast<std::size_t>(TMsg::Count);

// In the order of TMsg.
constexpr std::array<TSlot, kCount> kSlots = {{
    {"", ""},
    {"", "Communication object not assigned."},
    {"", "Quovis runtime library not found!"},
    {"",
     "The settings file %s cannot be read (%s). It was kept as %s, and the program starts "
     "with default settings."},
    {"", "Cannot save the settings file %s (%s)."},
    {"", "Cannot save the log to %s (%s)."},
    {"kw", "kW"},
    {"kwh", "kWh"},
    {"volts", "V"},
    {"second", "s"},
    {"minute", "min"},
    {"minute_short", "m"},
    {"deg", "\u00B0"},
    {"deg_celsius", "\u00B0C"},
    {"phase_s", "L"},
    {"label_phase", "Phase"},
    {"wd_mon", "Monday"},
    {"wd_tue", "Tuesday"},
    {"wd_wed", "Wednesday"},
    {"wd_thu", "Thursday"},
    {"wd_fri", "Friday"},
    {"wd_sat", "Saturday"},
    {"wd_sun", "Sunday"},
    {"app_verunknown", "(unknown version)"},
    {"power_phase", "Power on phase"},
    {"power_note", "+prod. -cons."},
    {"progress_processing", "Processing"},
    {"inf_gtw", "KQ-Gateway present"},
    {"inf_rtr", "KQ-Router present"},
    {"andi_stats", "%s input status:"},
    {"andi_settings", "%s input settings:"},
    {"o_prio_unused", "not used"},
    {"ose_lang_en", "English"},
    {"ose_lang_cz", "Czech"},
    {"ose_lang_de", "German"},
    {"ose_lang_pl", "Polish"},
    {"ose_lang_ua", "Ukrainian"},
    {"ose_lang_other", "Other"},
    {"log_index", "Error index"},
    {"log_date", "Date"},
    {"log_code", "Error code"},
    {"log_nodate", "No date"},
    {"log_nocode", "No error"},
    {"flt_text", "Text files (*.txt)|*.txt"},
    {"flt_csv", "CSV files (*.csv)|*.csv"},
    {"query_exit", "Exit %s?"},
    {"query_setdefaults", "Back to default settings?"},
    {"err_driver", "Cannot find device driver library (%s)."},
    {"err_driverconfig", "The serial driver refused the configuration."},
    {"err_protocol", "Cannot find communication protocol library (%s)."},
    {"err_appcodec", "Cannot find application codec library (%s)."},
    {"err_debuginfoloader", "Cannot find debug info loader library (%s)."},
    {"err_error_list_export", "Cannot create or save error list file."},
    {"err_priorities1", "Output priorites are not set correctly. Please check settings."},
    {"err_priorities2", "Except for not-used-priority there must not be outputs"},
    {"err_priorities3", "with the same priorities on each phase. There must not be \"leaks\""},
    {"err_priorities4",
     "in priority setup as well. E.g. \"first\",\"second\" and \"fourth\" priority is not "
     "allowed."},
    {"err_priorities5",
     "If you use the control algorithm \"sum of all phases\", it doesn't matter"},
    {"err_priorities6", "how phases are distributed over active outputs."},
    {"err_configwrite", "Error while writing configuration."},
    {"err_incompatibledevice",
     "Incompatible device! Disconnecting. Check log for further information."},
    {"inf_configreading", "Reading configuration..."},
    {"inf_configwriting", "Writing configuration..."},
    {"inf_configwritten", "Configuration has been written."},
    {"inf_connecting", "Connecting..."},
    {"inf_connected", "Connected"},
    {"inf_disconnecting", "Disconnecting..."},
    {"inf_disconnected", "Disconnected."},
    {"inf_noresponse", "No response..."},
    {"inf_idle", "Idle"},
    {"btn_yes", "Yes"},
    {"btn_no", "No"},
    {"btn_ok", "OK"},
    {"log_error", "Error"},
    {"log_warning", "Warning"},
    {"log_note", "Note"},
    {"log_hint", "Hint"},
    {"log_info", "Info"},
    {"log_inputerror", "Input error"},
    {"log_ioerror", "I/O error"},
    {"label_func", "Function"},
    {"i_func1", "power meas."},
    {"i_func2", "S0 pulse counter"},
    {"i_func3", "NTC"},
    {"i_func4", "PT1000"},
    {"i_func5", "binary input"},
    {"i_dir", "Current orientation"},
    {"i_dir_normal", "normal"},
    {"i_dir_reversed", "reversed"},
    {"i_ratio", "Ratio for external CTs"},
    {"i_reset", "reset energy"},
    {"i_impulses", "Number of impulses per kWh"},
    {"i_offset", "Energy offset"},
    {"load_power", "Load power"},
    {"assumed_power", "assumed"},
    {"load_energy", "Supplied energy"},
    {"hint_na", "output is activated by surplus regulation"},
    {"hint_nn", "output is not activated by surplus regulation"},
    {"hint_ca", "output is activated by Duomix"},
    {"hint_cn", "output is not activated by Duomix"},
    {"hint_ea", "output is enforced by time schedule"},
    {"hint_en", "output is not enforced by time schedule"},
    {"hint_ra", "output is restricted by time schedule"},
    {"hint_rn", "output is not restricted by time schedule"},
    {"hint_xa", "output is activated externally or duplicated"},
    {"hint_xn", "output is not activated externally and not duplicated"},
}};

// The current texts, built from the built-in ones on the first call and kept for the program's
// life; every reader and writer below goes through it, so whichever use comes first fills the
// table.
std::array<std::string, kCount>& Texts() {
  static std::array<std::string, kCount> texts = [] {
    std::array<std::string, kCount> built;
    for (std::size_t i = 0; i < kCount; ++i) built[i] = std::string(kSlots[i].BuiltIn);
    return built;
  }();
  return texts;
}

std::optional<std::size_t> SlotOfKey(std::string_view key) {
  // The first six slots have empty keys; without this check an empty key would match and overwrite
  // the first of them.
  if (key.empty()) return std::nullopt;
  // Compares exactly, so case matters, and returns the first slot whose key matches.
  for (std::size_t i = 0; i < kCount; ++i) {
    if (kSlots[i].Key == key) return i;
  }
  return std::nullopt;
}

}  // namespace

// at() throws std::out_of_range for an id at or past Count instead of reading past the array.
const std::string& Message(TMsg id) { return Texts().at(static_cast<std::size_t>(id)); }

std::string_view MessageKey(TMsg id) { return kSlots.at(static_cast<std::size_t>(id)).Key; }

bool SetMessageByKey(std::string_view key, std::string text) {
  const std::optional<std::size_t> slot = SlotOfKey(key);
  if (!slot) return false;
  // An empty text is stored as given, so it blanks the slot rather than bringing back the built-in
  // one.
  Texts()[*slot] = std::move(text);
  return true;
}

void ResetMessages() {
  // Rebuilds every slot from kSlots, so a language loaded afterwards starts from English for any
  // key it leaves out.
  for (std::size_t i = 0; i < kCount; ++i) Texts()[i] = std::string(kSlots[i].BuiltIn);
}

void InstallMessageTable() {
  // The static's initializer runs only on the first call, so the lookup is registered once however
  // often this is called.
  static const bool installed = [] {
    SetMessageLookup([](std::string_view key) -> std::optional<std::string> {
      // Returns a copy of the text current at the time of the lookup, so a later translation or
      // reset is seen by the next lookup; a key of no slot, or an empty key, yields nullopt.
      if (const std::optional<std::size_t> slot = SlotOfKey(key)) return Texts()[*slot];
      return std::nullopt;
    });
    return true;
  }();
  (void)installed;
}

}  // namespace surpio::desk
