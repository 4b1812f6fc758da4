#include "plugins/dbgsym_elf/loader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "plugins/dbgsym_elf/dwarf_reader.h"
#include "plugins/dbgsym_elf/elf_image.h"
#include "plugins/dbgsym_elf/record_lists.h"
#include "plugins/dbgsym_elf/table_builder.h"
#include "shared/plugin/utf16.h"

namespace surpio::dbgsym {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path, std::uintmax_t maxSize) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw shared::IoError(path.string(), "cannot open the file");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) throw shared::IoError(path.string(), "cannot read the file");
  if (static_cast<std::uintmax_t>(size) > maxSize) {
    throw shared::FormatError("file larger than " + std::to_string(maxSize >> 20) + " MiB");
  }
  in.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> image(static_cast<std::size_t>(size));
  if (!image.empty() && !in.read(reinterpret_cast<char*>(image.data()), size)) {
    throw shared::IoError(path.string(), "cannot read the file");
  }
  return image;
}

}  // namespace

const char* TLoader::SaveSettingsText() {
  FSavedSettings = SaveSettings(FSettings);
  return FSavedSettings.c_str();
}

void TLoader::Log(std::uint8_t level, const std::string& text) const {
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
    if (fileName.empty() || !std::filesystem::is_regular_file(path, error))
      return shared::kDebugInfoLoadFileMissing;
    try {
      const std::vector<std::uint8_t> image = ReadFile(path, kMaxFileSize);
      return Read(image, log);
    } catch (const shared::FormatError& e) {
      log.Error(msg::Malformed(e.what()));
      return shared::kDebugInfoLoadFormatError;
    }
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
    if (!abbrev || !info) {
      log.Error(msg::kNoDwarf);
      return shared::kDebugInfoLoadFormatError;
    }
    const TDwarfSections sections{*info, *abbrev, elf.FindSection(".debug_str")};
    TRecordLists lists;
    TDwarfReader(sections, elf.BigEndian(), log).Read(lists);
    FTables = TTableBuilder(lists, FSettings.symbol_type, elf.BigEndian()).Build();
    return shared::kDebugInfoLoadOk;
  } catch (const LoadRefusedError& e) {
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
  if (!in.read(magic, sizeof magic)) return false;
  return magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

}  // namespace surpio::dbgsym
