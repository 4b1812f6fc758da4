// The driver plug-in's exports (kind 1): one TDriver per handle, and a
// library-wide default object whose settings every Open copies.

#include <mutex>
#include <string>

#include "plugins/ttydriver/driver.h"
#include "plugins/ttydriver/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace surpio::ttydriver {
namespace {

constexpr std::uint32_t kFlags =
    shared::kPluginKindDriver | shared::kPluginFlagConfig | shared::kPluginFlagReadableAfterReset;
constexpr char16_t kDescription[] = u"Serial port (COM) driver";
constexpr char16_t kId[] = u"_336719E1_478E_40BC_8532_56AA52DDF55B_";

// A driver with the UTF-16 copy of its description that the export hands out.
struct TInstance {
  TInstance() = default;
  explicit TInstance(const TSettings& settings) : Driver(settings) {}
  TDriver Driver;
  std::u16string Description;
};

TInstances<TInstance>& Instances() {
  static TInstances<TInstance> instances;
  return instances;
}

// The default object; the configuration calls reach it with a null handle
// from the host's thread while instances may be opened elsewhere.
struct TDefault {
  std::mutex Lock;
  TInstance Instance;
};

TDefault& Default() {
  static TDefault object;
  return object;
}

// Runs fn on the live instance (or, when allowDefault, on the default object
// for a null handle, under its lock); fallback for anything else.
template <typename T, typename Fn>
T WithInstance(void* handle, bool allowDefault, T fallback, Fn&& fn) noexcept {
  return Guarded(fallback, [&]() -> T {
    if (handle == nullptr) {
      if (!allowDefault) return fallback;
      TDefault& object = Default();
      const std::lock_guard lock(object.Lock);
      return fn(object.Instance);
    }
    TInstance* instance = Instances().Find(handle);
    return instance == nullptr ? fallback : fn(*instance);
  });
}

}  // namespace
}  // namespace surpio::ttydriver

using surpio::ttydriver::Default;
using surpio::ttydriver::Guarded;
using surpio::ttydriver::Instances;
using surpio::ttydriver::TInstance;
using surpio::ttydriver::WithInstance;

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  return Guarded<void*>(nullptr, [] {
    auto& object = Default();
    std::unique_lock lock(object.Lock);
    auto instance = std::make_unique<TInstance>(object.Instance.Driver.Settings());
    lock.unlock();
    return Instances().Add(std::move(instance));
  });
}

SURPIO_EXPORT bool Close(void* handle) noexcept {
  return Guarded(false, [&] {
    auto instance = Instances().Remove(handle);
    if (instance == nullptr) return false;
    instance->Driver.Disconnect();
    return true;
  });
}

SURPIO_EXPORT const char16_t* GetDescription() noexcept { return surpio::ttydriver::kDescription; }

SURPIO_EXPORT bool GetFlags(void* /*handle*/, std::uint32_t* flags) noexcept {
  if (flags == nullptr) return false;
  *flags = surpio::ttydriver::kFlags;
  return true;
}

SURPIO_EXPORT const char16_t* GetID() noexcept { return surpio::ttydriver::kId; }

SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept { return surpio::shared::kPluginInterfaceVersion; }

SURPIO_EXPORT std::intptr_t PropGet(void* handle, std::uint32_t index) noexcept {
  return WithInstance<std::intptr_t>(handle, true, 0, [&](TInstance& i) -> std::intptr_t {
    return index == 1 ? i.Driver.Settings().ResetDelay : 0;
  });
}

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  if (xml == nullptr) return false;
  return WithInstance(handle, true, false, [&](TInstance& i) { return i.Driver.LoadSettingsText(xml); });
}

SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  if (xml == nullptr) return false;
  *xml = nullptr;
  return WithInstance(handle, true, false, [&](TInstance& i) {
    *xml = i.Driver.SaveSettingsText().c_str();
    return true;
  });
}

SURPIO_EXPORT bool PropConfig(void* /*handle*/, std::uint32_t /*value*/) noexcept { return false; }

SURPIO_EXPORT bool Connect(void* handle) noexcept {
  return WithInstance(handle, false, false, [](TInstance& i) { return i.Driver.Connect(); });
}

SURPIO_EXPORT bool Disconnect(void* handle) noexcept {
  return WithInstance(handle, false, false, [](TInstance& i) { return i.Driver.Disconnect(); });
}

SURPIO_EXPORT bool GetConnectionStatus(void* handle) noexcept {
  return WithInstance(handle, false, false, [](TInstance& i) { return i.Driver.Connected(); });
}

SURPIO_EXPORT const char16_t* GetConnectionDescription(void* handle) noexcept {
  return WithInstance<const char16_t*>(handle, false, u"", [](TInstance& i) {
    i.Description = surpio::shared::Utf8ToUtf16(i.Driver.ConnectionDescription());
    return i.Description.c_str();
  });
}

SURPIO_EXPORT bool DataSend(void* handle, const std::uint8_t* data, std::uint32_t length) noexcept {
  if (data == nullptr && length > 0) return false;
  return WithInstance(handle, false, false, [&](TInstance& i) {
    return i.Driver.DataSend({data, static_cast<std::size_t>(length)});
  });
}

SURPIO_EXPORT bool DataReceive(void* handle, const std::uint8_t** data, std::int32_t* length) noexcept {
  if (data == nullptr || length == nullptr) return false;
  *data = nullptr;
  return WithInstance(handle, false, false, [&](TInstance& i) { return i.Driver.DataReceive(*data, *length); });
}

}  // extern "C"
