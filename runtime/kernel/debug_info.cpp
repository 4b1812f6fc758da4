/*
 * Holds one current set of debug-information tables and answers size and symbol questions against
 * it. The tables come either from a loader plug-in's handle or from a blob that LoadFromBytes
 * unpacks and LoadPacked parses in-process. While tables are held, FTables points into the
 * handle's tables or into FParsed, and Unload releases whichever of the two holds them.
 * LoadFromFile registers this object as the plug-in's callback target, so LoaderLog can pass the
 * plug-in's messages to Report. Setters call Changed only when the value differs, and DoChanged
 * forwards kChangeCode with this object to the change event.
 */
#include "runtime/kernel/debug_info.h"

#include <algorithm>

#include "runtime/api/message_table.h"
#include "runtime/model/value_alias.h"
#include "shared/base/item_id.h"
#include "shared/debug_info/debug_info_view.h"
#include "shared/debug_info/symbol_path_resolver.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "shared/plugin/utf16.h"

namespace surpio::runtime {

// Anything Unload throws is caught here, so nothing escapes the destructor.
TDebugInfoWrapper::~TDebugInfoWrapper() {
  try {
    Unload();
  } catch (...) {
    // FIXME: a plug-in wrapper that throws on Close leaves nothing to clean up here.
  }
}

// While no message event is set, messages go nowhere.
void TDebugInfoWrapper::Report(std::uint8_t level, const std::string& text) const {
  if (FOnMessage) FOnMessage(level, text);
}

void TDebugInfoWrapper::DoChanged() {
  if (FOnChange) FOnChange(kChangeCode, *this);
}

// Static so its address can be handed to the plug-in. The target is the object passed to
// SetCallbackTarget, and each message is prefixed with the loader's description through
// sdebuginfomessage.
void TDebugInfoWrapper::LoaderLog(void* target, std::uint8_t level, const char16_t* text) noexcept {
  try {
    auto* self = static_cast<TDebugInfoWrapper*>(target);
    if (self == nullptr) return;
    self->Report(
        level, res::Format(res::sdebuginfomessage, self->Description(), shared::Utf16ToUtf8(text)));
  } catch (...) {
    // Nothing may unwind into the plug-in; a message that cannot be made is lost.
  }
}

bool TDebugInfoWrapper::LoadFromFile(const std::string& fileName) {
  if (FLoader == nullptr || fileName.empty()) return false;
  FFileName = shared::Utf8ToUtf16(fileName);
  // An open handle is reused, so repeated loads through one loader open it only once.
  if (FHandle == nullptr && !FLoader->Open(FHandle)) return false;
  (void)FLoader->SetCallbackTarget(FHandle, this);
  (void)FLoader->SetLogCallback(FHandle, &TDebugInfoWrapper::LoaderLog);
  (void)FLoader->PropLoad(FHandle, FLoaderConfig);
  (void)FLoader->LoadDebugInfo(FHandle, fileName);
  // Tables parsed here give way to the loader's.
  FParsed.reset();
  // The loader's tables replace any parsed ones. FIsLoadedFromFile stays false until every check
  // below passes.
  FTables = FLoader->Get(FHandle);
  FIsLoadedFromFile = false;
  if (FTables == nullptr || FTables->Version == 0 || FTables->Units == nullptr ||
      FTables->UnitCount == 0) {
    return false;
  }
  // The record is packed: fields are read and written by value only.
  if (FTables->Arrays == nullptr) FTables->ArrayCount = 0;
  // Each count whose array is null is zeroed, so a reader that walks by count finds no entries to
  // follow.
  if (FTables->BitFields == nullptr) FTables->BitFieldCount = 0;
  if (FTables->Enums == nullptr) FTables->EnumCount = 0;
  if (FTables->Pointers == nullptr) FTables->PointerCount = 0;
  if (FTables->Structs == nullptr) FTables->StructCount = 0;
  // The host text slot points into FFileName, which keeps its text until the next file load.
  FTables->HostText = FFileName.c_str();
  FIsLoadedFromFile = true;
  return true;
}

bool TDebugInfoWrapper::LoadFromBytes(std::span<const std::uint8_t> blob) {
  std::vector<std::uint8_t> payload;
  try {
    payload = UnpackDebugInfoBlob(blob);
  } catch (const DebugInfoBlobError& e) {
    // Each refused blob gets its own level-1 message, and an empty payload returns false without
    // one. None of these paths unloads, so the current tables stay.
    switch (e.Fault()) {
      case TDebugInfoBlobFault::Size:
        Report(1, res::Text(res::serrdebuginfosize));
        break;
      case TDebugInfoBlobFault::Crc:
        Report(1, res::Text(res::serrdebuginfocrc));
        break;
      case TDebugInfoBlobFault::Integrity:
        Report(1, res::Text(res::serrdebuginfointegrity));
        break;
      case TDebugInfoBlobFault::Empty:
        break;
    }
    return false;
  }
  return LoadPacked(payload);
}

bool TDebugInfoWrapper::LoadPacked(std::span<const std::uint8_t> payload) {
  // Checked before parsing, so a foreign payload leaves the current tables in place.
  if (!IsDebugInfoPayload(payload)) return false;
  std::unique_ptr<TParsedDebugInfo> parsed;
  try {
    parsed = ParseDebugInfoPayload(payload);
  } catch (const shared::FormatError&) {
    // Counts beyond the payload: the payload is damaged, and nothing of it is kept.
    Report(1, res::Text(res::serrdebuginfointegrity));
    return false;
  }
  // Unloading waits until parsing has succeeded, so a damaged payload never drops the tables
  // already held.
  Unload();
  // Parsed tables carry Version 0, so the payload's format version is kept apart for
  // BytesPerAddress.
  FPackedDataVersion = parsed->FormatVersion();
  FParsed = std::move(parsed);
  FTables = FParsed->Record();
  FIsLoadedFromFile = false;
  return true;
}

// With a handle open, the handle and FTables are cleared before Close is called, and parsed tables
// are not touched on that path. Parsed tables are freed only when no handle is open.
void TDebugInfoWrapper::Unload() {
  if (FHandle != nullptr) {
    void* handle = FHandle;
    FHandle = nullptr;
    FTables = nullptr;
    if (FLoader != nullptr) (void)FLoader->Close(handle);
    return;
  }
  FreeTables();
}

void TDebugInfoWrapper::FreeTables() {
  if (!FParsed) return;
  FParsed.reset();
  FTables = nullptr;
}

void TDebugInfoWrapper::SetLoader(plugin_host::TPluginDebugInfo* loader) {
  // Rebinding the same loader keeps its handle and raises no change.
  if (loader == FLoader) return;
  // The open handle belongs to the old loader, so it is closed through that loader before the
  // pointer moves.
  Unload();
  FLoader = loader;
  Changed();
}

void TDebugInfoWrapper::SetLoaderId(std::string_view id) {
  const std::string value = shared::ToItemId(id);
  // Compared with the effective id. While FLoaderId is empty, setting the bound loader's cached id
  // stores nothing and raises no change.
  if (value == GetLoaderId()) return;
  FLoaderId = value;
  Changed();
}

std::string TDebugInfoWrapper::GetLoaderId() const {
  if (!FLoaderId.empty()) return FLoaderId;
  return FLoader != nullptr ? FLoader->GetCachedId() : std::string();
}

void TDebugInfoWrapper::SetLoaderConfig(std::string_view config) {
  if (config == FLoaderConfig) return;
  FLoaderConfig = std::string(config);
  Changed();
}

std::string TDebugInfoWrapper::Description() const {
  return FLoader != nullptr ? FLoader->GetCachedDescription() : res::Text(res::snodebuginfo);
}

std::int32_t TDebugInfoWrapper::BytesPerAddress() const noexcept {
  if (FTables == nullptr) return 1;
  // Parsed tables are judged by their payload's format version, loader tables by their own
  // Version. Example: format 1 gives 1; format 2 with a stored 0 gives max(1, 0) = 1; loader
  // tables of version 2 storing 4 give 4.
  const bool versioned = FParsed ? FPackedDataVersion >= 2 : FTables->Version >= 2;
  if (!versioned) return 1;
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(FTables->BytesPerAddress));
}

std::uint32_t TDebugInfoWrapper::ElementSize(std::uint32_t kind,
                                             std::uint32_t index) const noexcept {
  // A view is built on each call, so it uses the current tables and address unit.
  return shared::TDebugInfoView(FTables, BytesPerAddress()).ElementSize(kind, index);
}

std::uint32_t TDebugInfoWrapper::DimensionStride(std::uint32_t arrayIndex,
                                                 std::uint32_t dimension) const noexcept {
  const shared::TDebugInfoView view(FTables, BytesPerAddress());
  const auto array = view.Array(arrayIndex);
  // An array index that names no array gives 0.
  return array ? view.DimensionStride(*array, dimension) : 0;
}

bool TDebugInfoWrapper::ResolveSymbol(std::string_view fullSymbol, TSymbolResolution& result,
                                      TValueAliases* aliases) {
  const shared::TDebugInfoView view(FTables, BytesPerAddress());
  shared::TSymbolPathResolver resolver(view);
  // Cleared first, so an enum index left from an earlier call cannot fill the aliases.
  result.EnumIndex.reset();
  const bool ok = resolver.Resolve(fullSymbol, result);
  FLastResolveFailure = resolver.Failure();
  // Aliases are replaced only when the symbol resolved to an enumeration; otherwise they keep
  // their earlier entries.
  if (ok && result.EnumIndex && aliases != nullptr) {
    const auto e = view.Enum(*result.EnumIndex);
    aliases->Clear();
    for (std::uint32_t k = 0; e && k < e->EnumeratorCount; ++k) {
      const auto enumerator = view.Enumerator(*e, k);
      // A missing enumerator ends the list early. Values are cast to 32 bits, and a null name
      // becomes empty text.
      if (!enumerator) break;
      aliases->Add(std::make_unique<TValueAlias>(static_cast<std::int32_t>(enumerator->Value),
                                                 enumerator->Name == nullptr ? "" : enumerator->Name));
    }
  }
  // Only failures that carry a reason text are reported, at level 2.
  if (!ok && !FLastResolveFailure.empty()) Report(2, FLastResolveFailure);
  return ok;
}

}  // namespace surpio::runtime
