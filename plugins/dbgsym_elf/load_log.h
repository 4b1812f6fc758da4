#pragma once
// Messages of a load and the two ways a load ends early: LoadRefusedError (the
// file is refused; result 4) after its message went to the log, and
// shared::FormatError from a bounds check (also 4, logged by the loader).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/base/error.h"

namespace surpio::dbgsym {

inline constexpr std::uint8_t kLogError = 1;
inline constexpr std::uint8_t kLogWarning = 2;

// The loader's message texts.
namespace msg {
inline constexpr std::string_view kBigEndian =
    "This ELF file is encoded in big endian. Big endian loader is still in beta state.";
inline constexpr std::string_view kNo32Bit = "Non 32-bit ELF or DWARF format not supported";
inline constexpr std::string_view kNoDwarf = "No DWARF data in the ELF file";
inline constexpr std::string_view kIndirectStrings =
    "Indirect format (DW_FORM_indirect) for strings not supported.";
inline constexpr std::string_view kNoStringTable =
    "Text from string table requested but no string table (.debug_str) found.";
inline constexpr std::string_view kInvalidStackOp = "Invalid DWARF stack operation";
inline constexpr std::string_view kCompressed = "Compressed debug sections are not supported";
inline constexpr std::string_view kFileChanged =
    "The file became shorter or could not be read while it was loaded";

[[nodiscard]] std::string InvalidEntryCode(std::uint64_t code);
[[nodiscard]] std::string InvalidUnitSize(std::string_view unitName, std::uint64_t read,
                                          std::uint64_t expected);
[[nodiscard]] std::string InvalidTagFormat(std::uint64_t form);
[[nodiscard]] std::string UnsupportedVersion(std::uint32_t version, std::uint64_t unitOffset);

// A compile unit stepped over for its DWARF version.
struct TSkippedUnit {
  std::uint64_t Offset;
  std::uint32_t Version;
};
inline constexpr std::size_t kSkippedUnitsNamed = 8;
// How many units were stepped over (count) and which: named holds the first
// kSkippedUnitsNamed of them, by version and offset.
[[nodiscard]] std::string SkippedUnits(std::size_t count, const std::vector<TSkippedUnit>& named);
[[nodiscard]] std::string UnitPastSection(std::uint64_t unitOffset, std::uint64_t length,
                                          std::uint64_t available);
[[nodiscard]] std::string Malformed(std::string_view what);
}  // namespace msg

// Where a load's messages go; a null sink drops them.
class TLoadLog {
 public:
  using TSink = std::function<void(std::uint8_t level, const std::string& text)>;

  TLoadLog() = default;
  explicit TLoadLog(TSink sink) : FSink(std::move(sink)) {}

  void Write(std::uint8_t level, std::string_view text) const;
  void Error(std::string_view text) const { Write(kLogError, text); }
  void Warning(std::string_view text) const { Write(kLogWarning, text); }

 private:
  TSink FSink;
};

// The file is refused. The message (empty for "not an ELF file") is logged by
// whoever catches it, at level 1.
class LoadRefusedError : public shared::Error {
 public:
  explicit LoadRefusedError(std::string_view message) : shared::Error(std::string(message)) {}
};

}  // namespace surpio::dbgsym
