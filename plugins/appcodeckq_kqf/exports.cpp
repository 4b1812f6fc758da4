// The codec plug-in's exports (kind 3, application codec): one TCodec per
// handle, and a library-wide default object whose settings every Open copies.

#include <mutex>
#include <string>

#include "plugins/appcodeckq_kqf/codec.h"
#include "plugins/appcodeckq_kqf/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace surpio::codec {
namespace {

constexpr std::uint32_t kFlags = shared::kPluginKindAppCodec | shared::kPluginFlagConfig;
constexpr char16_t kDescription[] = u"Kestrova KQF";
constexpr char16_t kId[] = u"_DC12EDC0_9A99_4EE3_B79E_BF4D4C797A68_";

// "%s files (%s)|%1:s" of the description and the mask, made at load.
const std::u16string kFileFilter = std::u16string(kDescription) + u" files (" +
                                   shared::Utf8ToUtf16(kDefaultMask) + u")|" +
                                   shared::Utf8ToUtf16(kDefaultMask);

TInstances<TCodec>& Instances() {
  static TInstances<TCodec> instances;
  return instances;
}

// The default object; configuration calls reach it with a null handle.
struct TDefault {
  std::mutex Lock;
  TCodec Codec{TSettings{}, true};
};

TDefault& Default() {
  static TDefault object;
  return object;
}

// Runs fn on the live instance, or on the default object (under its lock)
// for a null handle when allowDefault; fallback for anything else.
template <typename T, typename Fn>
T WithCodec(void* handle, bool allowDefault, T fallback, Fn&& fn) noexcept {
  return Guarded(fallback, [&]() -> T {
    if (handle == nullptr) {
      if (!allowDefault) return fallback;
      TDefault& object = Default();
      const std::lock_guard lock(object.Lock);
      return fn(object.Codec);
    }
    TCodec* codec = Instances().Find(handle);
    return codec == nullptr ? fallback : fn(*codec);
  });
}

}  // namespace
}  // namespace surpio::codec

using surpio::codec::Default;
using surpio::codec::Guarded;
using surpio::codec::Instances;
using surpio::codec::TCodec;
using surpio::codec::WithCodec;
namespace shared = surpio::shared;

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  return Guarded<void*>(nullptr, [] {
    auto& object = Default();
    std::unique_lock lock(object.Lock);
    auto codec = std::make_unique<TCodec>(object.Codec.Settings());
    lock.unlock();
    return Instances().Add(std::move(codec));
  });
}

SURPIO_EXPORT bool Close(void* handle) noexcept {
  return Guarded(false, [&] { return Instances().Remove(handle) != nullptr; });
}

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
  return WithCodec<std::intptr_t>(handle, true, 0,
                                  [&](TCodec& codec) { return codec.PropGet(index); });
}

SURPIO_EXPORT bool PropSet(void* handle, std::uint32_t index, std::intptr_t value) noexcept {
  return WithCodec(handle, true, false, [&](TCodec& codec) { return codec.PropSet(index, value); });
}

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  if (xml == nullptr) return false;
  return WithCodec(handle, true, false, [&](TCodec& codec) { return codec.PropLoad(xml); });
}

SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  if (xml == nullptr) return false;
  *xml = nullptr;
  return WithCodec(handle, true, false, [&](TCodec& codec) {
    *xml = codec.PropSave();
    return true;
  });
}

SURPIO_EXPORT std::int32_t Decode(void* handle, const char16_t* fileName,
                                  shared::TAppSegments* segments) noexcept {
  if (segments != nullptr) *segments = shared::TAppSegments{0, nullptr};
  TCodec* codec = Guarded<TCodec*>(nullptr, [&] { return Instances().Find(handle); });
  if (codec == nullptr) return shared::kCodecBadHandle;
  codec->FreeSegments();
  if (segments == nullptr) return shared::kCodecError;
  return Guarded<std::int32_t>(
      shared::kCodecError, [&] { return codec->Decode(shared::Utf16ToUtf8(fileName), *segments); });
}

SURPIO_EXPORT std::int32_t Encode(void* handle, const char16_t* fileName,
                                  const shared::TAppSegments* segments) noexcept {
  const TCodec* codec = Guarded<TCodec*>(nullptr, [&] { return Instances().Find(handle); });
  if (codec == nullptr) return shared::kCodecBadHandle;
  if (segments == nullptr) return shared::kCodecError;
  return Guarded<std::int32_t>(
      shared::kCodecError, [&] { return codec->Encode(shared::Utf16ToUtf8(fileName), *segments); });
}

SURPIO_EXPORT bool Test(void* handle, const char16_t* fileName) noexcept {
  return WithCodec(handle, false, false,
                   [&](TCodec&) { return TCodec::Test(shared::Utf16ToUtf8(fileName)); });
}

SURPIO_EXPORT const char* GetDefaultExtension() noexcept { return surpio::codec::kDefaultMask; }

SURPIO_EXPORT const char16_t* GetFileFilter() noexcept {
  return surpio::codec::kFileFilter.c_str();
}

}  // extern "C"
