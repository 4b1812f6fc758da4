// The driver plug-in's exports (kind 1): one TDriver per handle, and a
// library-wide default object whose settings every Open copies.

#include <memory>
#include <string>

#include "plugins/ttydriver/driver.h"
#include "shared/plugin/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace surpio::ttydriver {
namespace {

// GetFlags reports these for every handle and ignores the handle.
constexpr std::uint32_t kFlags =
    shared::kPluginKindDriver | shared::kPluginFlagConfig | shared::kPluginFlagReadableAfterReset;
constexpr char16_t kDescription[] = u"Serial port (COM) driver";
constexpr char16_t kId[] = u"_336719E1_478E_40BC_8532_56AA52DDF55B_";

// A driver with the UTF-16 texts that its exports hand out.
struct TInstance {
  TInstance() = default;
  explicit TInstance(const TSettings& settings) : Driver(settings) {}
  TDriver Driver;
  // These hold the UTF-16 copies whose pointers the exports return, so those pointers stay valid
  // until the same export runs again on this instance.
  std::u16string Description;
  std::u16string ConnectErrorDetail;
};

// Any reason without its own code, including Other and values outside the enumeration, maps to
// kConnectErrorOther.
std::int32_t ConnectErrorCode(TPortFailure reason) noexcept {
  switch (reason) {
    case TPortFailure::NoPort:
      return shared::kConnectErrorNoPort;
    case TPortFailure::NotFound:
      return shared::kConnectErrorNotFound;
    case TPortFailure::AccessDenied:
      return shared::kConnectErrorAccess;
    case TPortFailure::Busy:
      return shared::kConnectErrorBusy;
    case TPortFailure::NotSerial:
      return shared::kConnectErrorNotSerial;
    case TPortFailure::Other:
      break;
  }
  return shared::kConnectErrorOther;
}

shared::TPluginObjects<TInstance>& Objects() {
  // As a function-local static, it is built on first use and shared by every handle of the
  // library.
  static shared::TPluginObjects<TInstance> objects;
  return objects;
}

}  // namespace
}  // namespace surpio::ttydriver

using surpio::ttydriver::Objects;
using surpio::ttydriver::TInstance;

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  // The new instance gets its own driver, built from the defaults' settings, and its port starts
  // closed.
  return Objects().Open([](const TInstance& defaults) {
    return std::make_unique<TInstance>(defaults.Driver.Settings());
  });
}

// Destroying the driver closes its port.
SURPIO_EXPORT bool Close(void* handle) noexcept { return Objects().Close(handle); }

SURPIO_EXPORT const char16_t* GetDescription() noexcept { return surpio::ttydriver::kDescription; }

SURPIO_EXPORT bool GetFlags(void* /*handle*/, std::uint32_t* flags) noexcept {
  if (flags == nullptr) return false;
  *flags = surpio::ttydriver::kFlags;
  return true;
}

SURPIO_EXPORT const char16_t* GetID() noexcept { return surpio::ttydriver::kId; }

SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept {
  return surpio::shared::kPluginInterfaceVersion;
}

SURPIO_EXPORT std::intptr_t PropGet(void* handle, std::uint32_t index) noexcept {
  return Objects().With<std::intptr_t>(handle, true, 0, [&](TInstance& i) -> std::intptr_t {
    // Property 1 is the reset delay in seconds; every other index gives 0.
    return index == 1 ? i.Driver.Settings().ResetDelay : 0;
  });
}

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  if (xml == nullptr) return false;
  return Objects().With(handle, true, false,
                        [&](TInstance& i) { return i.Driver.LoadSettingsText(xml); });
}

SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  if (xml == nullptr) return false;
  *xml = nullptr;
  return Objects().With(handle, true, false, [&](TInstance& i) {
    *xml = i.Driver.SaveSettingsText().c_str();
    return true;
  });
}

// Refuses every value.
SURPIO_EXPORT bool PropConfig(void* /*handle*/, std::uint32_t /*value*/) noexcept { return false; }

SURPIO_EXPORT bool Connect(void* handle) noexcept {
  return Objects().WithLive(handle, false, [](TInstance& i) { return i.Driver.Connect(); });
}

SURPIO_EXPORT bool Disconnect(void* handle) noexcept {
  return Objects().WithLive(handle, false, [](TInstance& i) { return i.Driver.Disconnect(); });
}

SURPIO_EXPORT bool GetConnectionStatus(void* handle) noexcept {
  return Objects().WithLive(handle, false, [](TInstance& i) { return i.Driver.Connected(); });
}

SURPIO_EXPORT const char16_t* GetConnectionDescription(void* handle) noexcept {
  return Objects().WithLive<const char16_t*>(handle, u"", [](TInstance& i) {
    // Recomputed at each call, so it follows the latest Connect, Disconnect or settings load.
    i.Description = surpio::shared::Utf8ToUtf16(i.Driver.ConnectionDescription());
    return i.Description.c_str();
  });
}

SURPIO_EXPORT std::int32_t GetConnectError(void* handle, const char16_t** detail) noexcept {
  // If the lambda does not run, detail stays null.
  if (detail != nullptr) *detail = nullptr;
  return Objects().WithLive<std::int32_t>(handle, -1, [&](TInstance& i) -> std::int32_t {
    const auto& failure = i.Driver.ConnectError();
    // After a successful Connect, or before any Connect, detail is an empty string and the code is
    // kConnectErrorNone.
    i.ConnectErrorDetail = surpio::shared::Utf8ToUtf16(failure ? failure->Detail : "");
    if (detail != nullptr) *detail = i.ConnectErrorDetail.c_str();
    return failure ? surpio::ttydriver::ConnectErrorCode(failure->Reason)
                   : surpio::shared::kConnectErrorNone;
  });
}

SURPIO_EXPORT bool DataSend(void* handle, const std::uint8_t* data, std::uint32_t length) noexcept {
  // A null pointer is accepted for zero bytes, but the empty span then makes the send fail anyway.
  if (data == nullptr && length > 0) return false;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    return i.Driver.DataSend({data, static_cast<std::size_t>(length)});
  });
}

SURPIO_EXPORT bool DataReceive(void* handle, const std::uint8_t** data,
                               std::int32_t* length) noexcept {
  if (data == nullptr || length == nullptr) return false;
  *data = nullptr;
  return Objects().WithLive(handle, false,
                            [&](TInstance& i) { return i.Driver.DataReceive(*data, *length); });
}

}  // extern "C"
