#pragma once
// A project's debug information: the tables that the loader plug-in builds
// from a firmware ELF file or that the runtime parses from a device's packed
// blob, the size rules of their types, and the resolution of the data items'
// symbols against them.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "runtime/kernel/debug_info_blob.h"
#include "runtime/model/base_object.h"
#include "runtime/model/item_owner.h"
#include "shared/plugin/debug_info_tables.h"

namespace surpio::plugin_host {
class TPluginDebugInfo;
}  // namespace surpio::plugin_host

namespace surpio::runtime {

class TDebugInfoWrapper : public TBaseObject, public TSymbolResolver {
 public:
  // The change code the project's change event receives from this object.
  static constexpr std::uint8_t kChangeCode = 5;

  // (level, text): 1 error, 2 warning, 5 information.
  using TMessageEvent = std::function<void(std::uint8_t level, const std::string& text)>;
  using TChangeEvent = std::function<void(std::uint8_t changeCode, TDebugInfoWrapper& source)>;

  TDebugInfoWrapper() = default;
  // Unloads: closes an open loader handle (which frees its tables).
  ~TDebugInfoWrapper() override;

  void SetOnMessage(TMessageEvent event) { FOnMessage = std::move(event); }
  void SetOnChange(TChangeEvent event) { FOnChange = std::move(event); }

  // Loads fileName (UTF-8) through the bound loader, opening a loader handle
  // when none is open. True when the loader handed out tables with a version
  // above 0 and at least one compile unit; tables that fail that test are
  // held all the same (IsLoaded() is then true while this returns false).
  bool LoadFromFile(const std::string& fileName);
  // Checks, unpacks and parses a packed blob; a refused blob is reported at
  // level 1 ("Debug info size error!", "... CRC error!", "... integrity
  // error!"; an empty payload silently) and changes nothing.
  bool LoadFromBytes(std::span<const std::uint8_t> blob);
  // Parses an unpacked payload. A payload that is no "DDI" payload, or is cut
  // short, changes nothing.
  bool LoadPacked(std::span<const std::uint8_t> payload);
  // Releases the current tables: closes the loader handle, or frees tables
  // parsed here.
  void Unload();
  // Frees only tables parsed here; a loader's tables stay.
  void FreeTables();

  // The loader plug-in (not owned; it must outlive its use here). Binding
  // another one unloads through the old one first.
  void SetLoader(plugin_host::TPluginDebugInfo* loader);
  [[nodiscard]] plugin_host::TPluginDebugInfo* Loader() const noexcept { return FLoader; }
  // Stored in identifier form (ToItemId).
  void SetLoaderId(std::string_view id);
  // The stored identifier, else the bound loader's, else empty.
  [[nodiscard]] std::string GetLoaderId() const;
  void SetLoaderConfig(std::string_view config);
  [[nodiscard]] const std::string& GetLoaderConfig() const noexcept { return FLoaderConfig; }

  [[nodiscard]] bool IsLoaded() const noexcept { return FTables != nullptr; }
  [[nodiscard]] bool IsLoadedFromFile() const noexcept { return FIsLoadedFromFile; }
  [[nodiscard]] std::int32_t PackedDataVersion() const noexcept { return FPackedDataVersion; }
  // The bound loader's description, else "no debug info loader".
  [[nodiscard]] std::string Description() const;
  // The current tables; null when none are held. Owned by this object or by
  // the loader handle, valid until the next load or unload.
  [[nodiscard]] const shared::TDebugInfoTables* Tables() const noexcept { return FTables; }

  // Bytes per target address unit: the tables' own field (at least 1) for
  // loader tables of version 2 on and blobs of format 2 on; else 1.
  [[nodiscard]] std::int32_t BytesPerAddress() const noexcept;
  // In target address units (TDebugInfoView).
  [[nodiscard]] std::uint32_t ElementSize(std::uint32_t kind, std::uint32_t index) const noexcept;
  [[nodiscard]] std::uint32_t DimensionStride(std::uint32_t arrayIndex,
                                              std::uint32_t dimension) const noexcept;

  // TSymbolResolver. A symbol whose array index lies outside its array is
  // reported at level 2 and resolves to nothing.
  [[nodiscard]] bool HasTables() const override { return IsLoaded(); }
  bool ResolveSymbol(std::string_view fullSymbol, TSymbolResolution& result,
                     TValueAliases* aliases) override;
  // Why the last resolution failed, when it was an array index; else empty.
  [[nodiscard]] const std::string& LastResolveFailure() const noexcept {
    return FLastResolveFailure;
  }

 protected:
  void DoChanged() override;

 private:
  static void LoaderLog(void* target, std::uint8_t level, const char16_t* text) noexcept;
  void Report(std::uint8_t level, const std::string& text) const;

  plugin_host::TPluginDebugInfo* FLoader = nullptr;
  void* FHandle = nullptr;
  shared::TDebugInfoTables* FTables = nullptr;
  std::unique_ptr<TParsedDebugInfo> FParsed;  // set while the tables were parsed here
  std::string FLoaderId;
  std::string FLoaderConfig;
  std::int32_t FPackedDataVersion = 2;
  bool FIsLoadedFromFile = false;
  std::u16string FFileName;  // the host text slot of loader tables points here
  std::string FLastResolveFailure;
  TMessageEvent FOnMessage;
  TChangeEvent FOnChange;
};

}  // namespace surpio::runtime
