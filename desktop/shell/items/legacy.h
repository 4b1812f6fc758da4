#pragma once
// TLegacy: what differs between device generations, as far as the main
// window needs it: the names of the measuring inputs, the firmware or boot
// loader version shown, and the keys of the older configuration files with
// the day statistics' file unit. No Qt.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::desk {

class TQVDataItem;

// One item value that a configuration file sets, worked out before any is
// set.
struct TItemAssign {
  enum class TKind { ValueText, Int, Text, Dotted };
  TQVDataItem* Item = nullptr;
  std::string Element;  // the file's element, for the refusal message
  TKind Kind = TKind::ValueText;
  std::string Text;
  std::int64_t Int = 0;
};

// The main list's item of a title; null when there is none.
using TItemFinder = std::function<TQVDataItem*(std::string_view title)>;

// What the firmware version text says.
struct TFirmwareVersion {
  std::string Type;     // "STK" for every "STK..." text, else its first four characters
  std::string Version;  // "2.0.3 B1", "1.2", "1.0"
  // Set only for texts of the current layout (10 characters or more):
  // whether the interface checks are told, and what.
  bool Checked = false;
  bool Foreign = false;    // the type is not "STK"
  bool NewEnough = false;  // version number 107 or above
};

class TLegacy {
 public:
  // The names below use the message table's "M", "RO", "RP", "SSR" and
  // "Relay" as they read at the call (so they follow the loaded language);
  // the other letters are fixed.
  // Inputs 1 to 3 "IL1".."IL3", input 4 "FB", empty from 5 on.
  [[nodiscard]] static std::string InputName(std::int32_t number);
  // As InputName for 1 to 4, then "M" followed by number - 4.
  [[nodiscard]] static std::string PowerInputName(std::int32_t number);
  // Binary inputs: 1 and below "LT", 2 "FB", then "M" followed by n - 2.
  [[nodiscard]] static std::string BinaryInputName(std::int32_t number);
  // Temperatures: 0 and below "D/Q" followed by n, then "M" followed by n.
  [[nodiscard]] static std::string TemperatureName(std::int32_t number);
  // Memories: 0 and below "M" followed by n, 1 to 6 "RO" followed by n,
  // then "RP" followed by n - 6.
  [[nodiscard]] static std::string MemoryName(std::int32_t number);
  // Outputs: 1 to 4 "SSR n", 5 and 6 "Relay n - 4", 7 to 12 "RO" followed
  // by n - 6, then "M" followed by n - 12.
  [[nodiscard]] static std::string OutputName(std::int32_t number);
  // The output's picture in the image module.
  [[nodiscard]] static const char* OutputImage(std::int32_t number);
  // 1 for outputs 1 to 4, else 0.
  [[nodiscard]] static std::int32_t DefaultOutputType(std::int32_t number);
  [[nodiscard]] static std::int32_t DefaultOutputFunction(std::int32_t number);
  // The version shown for the device's text; nullopt (nothing shown) below
  // four characters.
  [[nodiscard]] static std::optional<TFirmwareVersion> FirmwareVersion(std::string_view text);
  // What the version fields show for a target in its boot loader: "BOOT"
  // and its version "major.minor"; nullopt (the fields keep what they show)
  // for any other target.
  [[nodiscard]] static std::optional<TFirmwareVersion> ShowBootloaderVersion(
      std::string_view targetName, std::int32_t major, std::int32_t minor);

  // ---- Configuration files ----
  // A file is older when its root has no "dkversion" element.
  [[nodiscard]] static bool IsOlderFile(const shared::TXmlNode& root);
  // The running day's production and input energies ("statdayprod*",
  // "statdayinput*") are stored 3600 times smaller, in hundredths: these
  // convert the root's elements from item to file text and back.
  static void ScaleDayStatsForSave(shared::TXmlNode& root);
  static void ScaleDayStatsForOpen(shared::TXmlNode& root);
  // Item text -> file text and back, both with two decimals ("." always);
  // nullopt for a text that is no number.
  [[nodiscard]] static std::optional<std::string> DayStatToFile(std::string_view itemText);
  [[nodiscard]] static std::optional<std::string> DayStatFromFile(std::string_view fileText);
  // The older keys: written into every file, read only from older ones.
  static void WriteOlderKeys(shared::TXmlNode& root, const TItemFinder& find);
  static void ReadOlderKeys(const shared::TXmlNode& root, const TItemFinder& find,
                            std::vector<TItemAssign>& plan);
};

}  // namespace surpio::desk
