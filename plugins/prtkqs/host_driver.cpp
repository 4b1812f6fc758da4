/*
 * Wraps the host's driver loader for one library path and rejects the path at construction when
 * the library fails to load or lacks driver exports. It also binds the one optional export,
 * GetConnectError, which only the protocol uses to learn why Connect failed.
 */
#include "plugins/prtkqs/host_driver.h"

#include <limits>

#include "shared/base/error.h"
#include "shared/plugin/utf16.h"

namespace surpio::prtkqs {

THostDriver::THostDriver(const std::string& path) : FDriver(path) {
  // The host keeps the loader's reason, path included.
  if (!FDriver.LibraryLoaded()) throw shared::Error(FDriver.LoadError());
  // Its calls would all fail; better to say so when it is set.
  if (!FDriver.Loaded()) throw shared::InvalidArgument("not a serial driver plug-in: " + path);
}

THostDriver::TDriverPlugin::TDriverPlugin(const std::string& path) : TPluginDriver(path) {
  // GetConnectError is bound only when the host accepted the library as a driver; otherwise it
  // stays null and ConnectError reports nothing.
  if (Loaded()) FGetConnectError = Bind<shared::TGetConnectErrorFn>("GetConnectError");
}

void THostDriver::TDriverPlugin::Unload() noexcept {
  // The pointer is cleared before the base class unloads the library.
  FGetConnectError = nullptr;
  TPluginDriver::Unload();
}

TConnectFailure THostDriver::ConnectError(void* handle) {
  shared::TGetConnectErrorFn* fn = FDriver.GetConnectError();
  if (handle == nullptr || fn == nullptr) return {};
  const char16_t* detail = nullptr;
  const std::int32_t reason = fn(handle, &detail);
  // A reason of zero or below means the driver cannot tell, so any detail is dropped.
  if (reason <= 0) return {};
  return {reason, shared::Utf16ToUtf8(detail)};
}

bool THostDriver::DataSend(void* handle, std::span<const std::uint8_t> data) {
  // The driver takes a 32-bit length, so larger spans fail instead of being truncated.
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  return FDriver.DataSend(handle, data.data(), static_cast<std::uint32_t>(data.size()));
}

}  // namespace surpio::prtkqs
