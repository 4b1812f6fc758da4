#pragma once
// The object behind a loader handle: settings, the host's log callback, and
// the tables of the last successful load.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "plugins/dbgsym_elf/load_log.h"
#include "plugins/dbgsym_elf/loader_settings.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::dbgsym {

class TMappedFile;
struct TBuiltTables;

class TLoader {
 public:
  // Largest file a load reads.
  static constexpr std::uintmax_t kMaxFileSize = std::uintmax_t{256} << 20;

  explicit TLoader(const TLoaderSettings& settings = {});
  ~TLoader();
  TLoader(const TLoader&) = delete;
  TLoader& operator=(const TLoader&) = delete;

  [[nodiscard]] const TLoaderSettings& Settings() const noexcept { return FSettings; }
  void SetSettings(const TLoaderSettings& settings) noexcept { FSettings = settings; }

  // PropLoad: false, with nothing changed, for a text that does not parse or
  // lacks the settings element.
  bool LoadSettingsText(std::string_view xml) { return LoadSettings(xml, FSettings); }
  // PropSave: the settings text, kept until the next call or the object's end.
  [[nodiscard]] const char* SaveSettingsText();

  void SetCallbackTarget(void* target) noexcept { FCallbackTarget = target; }
  // Null switches logging off. The callback must not throw.
  void SetLogCallback(shared::TPluginLogCallback callback) noexcept { FLogCallback = callback; }

  // Reads fileName (UTF-8) and builds its tables; a TDebugInfoLoadResult.
  // The previous tables are freed first, so Tables() is null after any
  // failure. Throws nothing.
  [[nodiscard]] std::uint32_t Load(const std::string& fileName) noexcept;
  // The same for a file mapped already (Load maps the file it names): a file
  // shortened since it was mapped gives 4 with msg::kFileChanged.
  [[nodiscard]] std::uint32_t LoadMapped(const TMappedFile& file) noexcept;
  // The same for a file image already in memory (no file-missing result).
  [[nodiscard]] std::uint32_t LoadImage(std::span<const std::uint8_t> image) noexcept;

  // The tables of the last successful load, owned by this object until its
  // next load or its end; null when there are none.
  [[nodiscard]] shared::TDebugInfoTables* Tables() noexcept;

  // True when fileName exists and starts with the ELF magic bytes.
  [[nodiscard]] static bool Test(const std::string& fileName);

 private:
  [[nodiscard]] std::uint32_t Read(std::span<const std::uint8_t> image, const TLoadLog& log);
  void Log(std::uint8_t level, const std::string& text) const;

  TLoaderSettings FSettings;
  void* FCallbackTarget = nullptr;
  shared::TPluginLogCallback FLogCallback = nullptr;
  std::string FSavedSettings;
  std::unique_ptr<TBuiltTables> FTables;
};

}  // namespace surpio::dbgsym
