/*
 * Builds the loader's message texts from numbers and names, and forwards each message to the sink
 * that TLoadLog holds.
 */
#include "plugins/dbgsym_elf/load_log.h"

namespace surpio::dbgsym {

namespace msg {

std::string InvalidEntryCode(std::uint64_t code) {
  return "Invalid debug info entry code " + std::to_string(code) + ", stopping...";
}

std::string InvalidUnitSize(std::string_view unitName, std::uint64_t read, std::uint64_t expected) {
  return "Invalid compile unit size for unit \"" + std::string(unitName) + "\", got " +
         std::to_string(read) + " but expected " + std::to_string(expected) + ", stopping...";
}

std::string InvalidTagFormat(std::uint64_t form) {
  return "Invalid tag format code " + std::to_string(form) + ".";
}

std::string UnsupportedVersion(std::uint32_t version, std::uint64_t unitOffset) {
  return "DWARF version " + std::to_string(version) + " of the compile unit at offset " +
         std::to_string(unitOffset) +
         " is not supported; DWARF 2, 3 and 4 are (build with -gdwarf-4)";
}

// With count 10 and eight named units the text lists the eight and ends with ", and 2 more"; a
// count of 1 drops the plural s.
std::string SkippedUnits(std::size_t count, const std::vector<TSkippedUnit>& named) {
  std::string text = "Skipped " + std::to_string(count) + " compile unit" +
                     (count == 1 ? "" : "s") + " of a DWARF version this loader does not read (";
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (i > 0) text += ", ";
    text += "version " + std::to_string(named[i].Version) + " at offset " +
            std::to_string(named[i].Offset);
  }
  if (count > named.size()) text += ", and " + std::to_string(count - named.size()) + " more";
  return text + "); DWARF 2, 3 and 4 are read";
}

std::string UnitPastSection(std::uint64_t unitOffset, std::uint64_t length,
                            std::uint64_t available) {
  return "Compile unit at offset " + std::to_string(unitOffset) + " claims " +
         std::to_string(length) + " bytes but " + std::to_string(available) +
         " remain, stopping...";
}

// Wraps the text of a caught FormatError; loader.cpp logs the result at level 1.
std::string Malformed(std::string_view what) {
  return "Malformed ELF or DWARF data: " + std::string(what);
}

}  // namespace msg

// A null sink drops the text; otherwise the view is copied into a std::string because the sink
// takes one.
void TLoadLog::Write(std::uint8_t level, std::string_view text) const {
  if (FSink) FSink(level, std::string(text));
}

}  // namespace surpio::dbgsym
