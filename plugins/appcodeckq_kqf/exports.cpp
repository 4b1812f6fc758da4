// The codec plug-in's exports (kind 3, application codec): one TCodec per
// handle, and a library-wide default object whose settings every Open copies.

#include <memory>
#include <string>

#include "plugins/appcodeckq_kqf/codec.h"
#include "shared/plugin/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace surpio::codec {
namespace {

// Every handle has the same flags, and GetFlags ignores its handle.
constexpr std::uint32_t kFlags = shared::kPluginKindAppCodec | shared::kPluginFlagConfig;
constexpr char16_t kDescription[] = u"Kestrova KQF";
constexpr char16_t kId[] = u"_DC12EDC0_9A99_4EE3_B79E_BF4D4C797A68_";

// "%s files (%s)|%1:s" of the description and the mask, made at load.
const std::u16string kFileFilter = std::u16string(kDescription) + u" files (" +
                                   shared::Utf8ToUtf16(kDefaultMask) + u")|" +
                                   shared::Utf8ToUtf16(kDefaultMask);

// The live codecs and the default object that configuration calls reach with
// a null handle.
shared::TPluginObjects<TCodec>& Objects() {
  // Made on first use. The arguments give the default object default settings (segment size 128,
  // no firmware code) and mark it as the default.
  static shared::TPluginObjects<TCodec> objects(TSettings{}, true);
  return objects;
}

}  // namespace
}  // namespace surpio::codec

using surpio::codec::Objects;
using surpio::codec::TCodec;
namespace shared = surpio::shared;

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  // Each new codec copies the default object's settings as they are at Open, so later changes to
  // the default do not reach codecs already open.
  return Objects().Open(
      [](const TCodec& defaults) { return std::make_unique<TCodec>(defaults.Settings()); });
}

SURPIO_EXPORT bool Close(void* handle) noexcept { return Objects().Close(handle); }

// Returns a pointer into a static array, valid while the library is loaded.
SURPIO_EXPORT const char16_t* GetDescription() noexcept { return surpio::codec::kDescription; }

SURPIO_EXPORT bool GetFlags(void* /*handle*/, std::uint32_t* flags) noexcept {
  if (flags == nullptr) return false;
  *flags = surpio::codec::kFlags;
  return true;
}

SURPIO_EXPORT const char16_t* GetID() noexcept { return surpio::codec::kId; }

SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept { return shared::kPluginInterfaceVersion; }

// No configuration dialog.
SURPIO_EXPORT bool PropConfig(void* /*handle*/, std::uint32_t /*value*/) noexcept { return false; }

SURPIO_EXPORT std::intptr_t PropGet(void* handle, std::uint32_t index) noexcept {
  // Configuration calls go through With, by which a null handle reaches the default object, whose
  // settings every later Open copies.
  return Objects().With<std::intptr_t>(handle, true, 0,
                                       [&](TCodec& codec) { return codec.PropGet(index); });
}

SURPIO_EXPORT bool PropSet(void* handle, std::uint32_t index, std::intptr_t value) noexcept {
  return Objects().With(handle, true, false,
                        [&](TCodec& codec) { return codec.PropSet(index, value); });
}

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  // A null text is refused before the codec is reached, because the text is taken as a
  // string_view.
  if (xml == nullptr) return false;
  return Objects().With(handle, true, false, [&](TCodec& codec) { return codec.PropLoad(xml); });
}

SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  if (xml == nullptr) return false;
  *xml = nullptr;
  return Objects().With(handle, true, false, [&](TCodec& codec) {
    *xml = codec.PropSave();
    return true;
  });
}

SURPIO_EXPORT std::int32_t Decode(void* handle, const char16_t* fileName,
                                  shared::TAppSegments* segments) noexcept {
  // The record is emptied before the handle is checked, so every failure leaves the caller an
  // empty record.
  if (segments != nullptr) *segments = shared::TAppSegments{0, nullptr};
  return Objects().WithLive<std::int32_t>(
      handle, shared::kCodecBadHandle, shared::kCodecError, [&](TCodec& codec) {
        // The previous list is freed before the null check, so any record this handle handed out
        // earlier is invalid after every Decode call.
        codec.FreeSegments();
        if (segments == nullptr) return std::int32_t{shared::kCodecError};
        return codec.Decode(shared::Utf16ToUtf8(fileName), *segments);
      });
}

SURPIO_EXPORT std::int32_t Encode(void* handle, const char16_t* fileName,
                                  const shared::TAppSegments* segments) noexcept {
  return Objects().WithLive<std::int32_t>(
      handle, shared::kCodecBadHandle, shared::kCodecError, [&](TCodec& codec) {
        if (segments == nullptr) return std::int32_t{shared::kCodecError};
        return codec.Encode(shared::Utf16ToUtf8(fileName), *segments);
      });
}

SURPIO_EXPORT bool Test(void* handle, const char16_t* fileName) noexcept {
  // TCodec::Test needs no object, but the handle must still name a live codec, with false as the
  // fallback result.
  return Objects().WithLive(handle, false,
                            [&](TCodec&) { return TCodec::Test(shared::Utf16ToUtf8(fileName)); });
}

// Returns the mask "*.kqf", not a bare extension.
SURPIO_EXPORT const char* GetDefaultExtension() noexcept { return surpio::codec::kDefaultMask; }

SURPIO_EXPORT const char16_t* GetFileFilter() noexcept {
  // kFileFilter is built at load and lives as long as the library, so this pointer stays valid.
  return surpio::codec::kFileFilter.c_str();
}

}  // extern "C"
