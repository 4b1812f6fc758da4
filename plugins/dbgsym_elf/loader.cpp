/*
 * Drives a load from a file name, a mapped file or an image in memory down to one Read. Read
 * checks the ELF layer, reads the DWARF sections into record lists and builds the tables. Every
 * entry point clears the previous tables first and again on any failure, so Tables() reflects only
 * a successful load. Messages reach the host's callback as UTF-16 through Log.
 */
#include "plugins/dbgsym_elf/loader.h"

#include <filesystem>
#include <fstream>

#include "plugins/dbgsym_elf/dwarf_reader.h"
#include "plugins/dbgsym_elf/elf_image.h"
#include "plugins/dbgsym_elf/mapped_file.h"
#include "plugins/dbgsym_elf/record_lists.h"
#include "plugins/dbgsym_elf/table_builder.h"
#include "shared/plugin/utf16.h"

namespace surpio::dbgsym {

TLoader::TLoader(const TLoaderSettings& settings) : FSettings(settings) {}

TLoader::~TLoader() = default;

shared::TDebugInfoTables* TLoader::Tables() noexcept {
  return FTables ? FTables->Store.Record() : nullptr;
}

const char* TLoader::SaveSettingsText() {
  FSavedSettings = SaveSettings(FSettings);
  return FSavedSettings.c_str();
}

void TLoader::Log(std::uint8_t level, const std::string& text) const {
  // A null callback drops messages; otherwise the text is converted from UTF-8 before the call.
  if (FLogCallback == nullptr) return;
  const std::u16string wide = shared::Utf8ToUtf16(text);
  FLogCallback(FCallbackTarget, level, wide.c_str());
}

std::uint32_t TLoader::Load(const std::string& fileName) noexcept {
  FTables.reset();
  try {
    const TLoadLog log([this](std::uint8_t level, const std::string& text) { Log(level, text); });
    const std::filesystem::path path(fileName);
    std::error_code error;
    // The error_code overload does not throw: a missing path and a failed query both yield false
    // and the file-missing result.
    if (fileName.empty() || !std::filesystem::is_regular_file(path, error))
      return shared::kDebugInfoLoadFileMissing;
    try {
      const TMappedFile file(path, kMaxFileSize);
      return LoadMapped(file);
    } catch (const shared::FormatError& e) {
      log.Error(msg::Malformed(e.what()));
      return shared::kDebugInfoLoadFormatError;
    }
  } catch (...) {
    FTables.reset();
    return shared::kDebugInfoLoadException;
  }
}

std::uint32_t TLoader::LoadMapped(const TMappedFile& file) noexcept {
  FTables.reset();
  try {
    const TMappingGuard guard(file);
    // Once the file fell short of its mapping the reader sees zeros: what it
    // would say of them is no news of the file.
    const TLoadLog log([this, &guard](std::uint8_t level, const std::string& text) {
      if (!guard.Faulted()) Log(level, text);
    });
    const std::uint32_t result = Read(file.Bytes(), log);
    // After a fault the result is not trusted, whatever it was, so the tables are dropped and the
    // load is reported as a format error.
    if (!guard.Faulted()) return result;
    FTables.reset();
    Log(kLogError, std::string(msg::kFileChanged));
    return shared::kDebugInfoLoadFormatError;
  } catch (...) {
    FTables.reset();
    return shared::kDebugInfoLoadException;
  }
}

std::uint32_t TLoader::LoadImage(std::span<const std::uint8_t> image) noexcept {
  FTables.reset();
  try {
    const TLoadLog log([this](std::uint8_t level, const std::string& text) { Log(level, text); });
    return Read(image, log);
  } catch (...) {
    FTables.reset();
    return shared::kDebugInfoLoadException;
  }
}

std::uint32_t TLoader::Read(std::span<const std::uint8_t> image, const TLoadLog& log) {
  try {
    const TElfImage elf(image, log);
    const auto abbrev = elf.FindSection(".debug_abbrev");
    const auto info = elf.FindSection(".debug_info");
    // .debug_abbrev and .debug_info are both required; .debug_str stays optional and passes
    // through as nullopt.
    if (!abbrev || !info) {
      log.Error(msg::kNoDwarf);
      return shared::kDebugInfoLoadFormatError;
    }
    const TDwarfSections sections{*info, *abbrev, elf.FindSection(".debug_str")};
    TRecordLists lists;
    TDwarfReader(sections, elf.BigEndian(), log).Read(lists);
    // FTables is assigned only after both reading and building succeed, so a throw leaves it null.
    FTables = TTableBuilder(lists, FSettings.symbol_type, elf.BigEndian()).Build();
    return shared::kDebugInfoLoadOk;
  } catch (const LoadRefusedError& e) {
    // An empty message marks a file that is not ELF, which is refused without a log entry.
    if (*e.what() != '\0') log.Error(e.what());
    return shared::kDebugInfoLoadFormatError;
  } catch (const shared::FormatError& e) {
    log.Error(msg::Malformed(e.what()));
    return shared::kDebugInfoLoadFormatError;
  }
}

bool TLoader::Test(const std::string& fileName) {
  std::ifstream in(std::filesystem::path(fileName), std::ios::binary);
  if (!in) return false;
  char magic[4] = {};
  // A file shorter than four bytes fails the read and gives false.
  if (!in.read(magic, sizeof magic)) return false;
  return magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

}  // namespace surpio::dbgsym
