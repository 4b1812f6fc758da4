/*
 * Loads a driver plug-in with dlopen and binds its exports by name with dlsym, refusing a library
 * whose GetFlags does not report the driver kind. Since any export may be absent, each wrapper
 * checks the handle and the bound pointer before calling and returns false or empty when either is
 * missing. Connect also reads the reset delay through PropGet property 1. DlClose calls dlclose on
 * the library handle that FLibrary takes.
 */
#include "plugins/prtkqs/plugin_driver.h"

#include <dlfcn.h>

#include "shared/base/error.h"
#include "shared/plugin/utf16.h"

namespace surpio::prtkqs {

namespace {

template <typename Fn>
Fn* Bind(void* library, const char* name) {
  // dlsym gives null for a missing export, so every bound pointer may be null and is checked
  // before use.
  return reinterpret_cast<Fn*>(::dlsym(library, name));
}

}  // namespace

void TPluginDriver::DlClose::operator()(void* handle) const noexcept { ::dlclose(handle); }

TPluginDriver::TPluginDriver(const std::string& path) {
  // RTLD_NOW resolves all symbols at load, so a library with unresolved dependencies fails here.
  // RTLD_LOCAL keeps its symbols out of later symbol lookups.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror is read right after the failure. When it gives null, the message has no reason part.
    const char* why = ::dlerror();
    throw shared::IoError(path, std::string("cannot load driver library") + (why ? std::string(" (") + why + ")" : ""));
  }
  FLibrary.reset(library);

  if (auto* getFlags = Bind<shared::TGetFlagsFn>(library, "GetFlags")) {
    std::uint32_t flags = 0;
    // FFlags changes only when GetFlags succeeds; otherwise it keeps its initial value, and the
    // kind check below decides.
    if (getFlags(nullptr, &flags)) FFlags = flags;
  }
  if (shared::PluginKindOf(FFlags) != shared::kPluginKindDriver) {
    throw shared::InvalidArgument("not a serial driver plug-in: " + path);
  }
  if (auto* getDescription = Bind<shared::TGetDescriptionFn>(library, "GetDescription")) {
    FDescription = shared::Utf16ToUtf8(getDescription());
  }
  if (auto* getId = Bind<shared::TGetIDFn>(library, "GetID")) FId = shared::Utf16ToUtf8(getId());

  FOpen = Bind<shared::TOpenFn>(library, "Open");
  FClose = Bind<shared::TCloseFn>(library, "Close");
  FPropGet = Bind<shared::TPropGetFn>(library, "PropGet");
  FPropLoad = Bind<shared::TPropLoadFn>(library, "PropLoad");
  FPropSave = Bind<shared::TPropSaveFn>(library, "PropSave");
  FPropConfig = Bind<shared::TPropConfigFn>(library, "PropConfig");
  FConnect = Bind<shared::TConnectFn>(library, "Connect");
  FDisconnect = Bind<shared::TDisconnectFn>(library, "Disconnect");
  FGetConnectionStatus = Bind<shared::TGetConnectionStatusFn>(library, "GetConnectionStatus");
  FGetConnectionDescription =
      Bind<shared::TGetConnectionDescriptionFn>(library, "GetConnectionDescription");
  FDataSend = Bind<shared::TDataSendFn>(library, "DataSend");
  FDataReceive = Bind<shared::TDataReceiveFn>(library, "DataReceive");
  // This is derived once from the flags read at load.
  FReadableAfterReset = (FFlags & shared::kPluginFlagReadableAfterReset) != 0;
}

TPluginDriver::~TPluginDriver() = default;

bool TPluginDriver::Open(void*& handle) {
  // An already open handle is never overwritten, so a caller must pass a null handle to get a new
  // instance.
  if (FOpen == nullptr || handle != nullptr) return false;
  handle = FOpen();
  return handle != nullptr;
}

bool TPluginDriver::Close(void* handle) {
  return FClose != nullptr && handle != nullptr && FClose(handle);
}

bool TPluginDriver::PropLoad(void* handle, const std::string& text) {
  return FPropLoad != nullptr && FPropLoad(handle, text.c_str());
}

bool TPluginDriver::PropSave(void* handle, std::string& text) {
  // text is cleared first, so a failure or a null saved text leaves it empty.
  text.clear();
  if (FPropSave == nullptr) return false;
  const char* saved = nullptr;
  if (!FPropSave(handle, &saved)) return false;
  if (saved != nullptr) text = saved;
  return true;
}

bool TPluginDriver::PropConfig(void* handle, std::uint32_t value) {
  return FPropConfig != nullptr && FPropConfig(handle, value);
}

bool TPluginDriver::Connect(void* handle) {
  if (handle == nullptr || FConnect == nullptr) return false;
  const bool ok = FConnect(handle);
  // The delay is read whether or not the connect succeeded; without PropGet it becomes 0.
  FResetDelay = FPropGet != nullptr ? static_cast<std::int32_t>(FPropGet(handle, 1)) : 0;
  return ok;
}

bool TPluginDriver::Disconnect(void* handle) {
  return handle != nullptr && FDisconnect != nullptr && FDisconnect(handle);
}

bool TPluginDriver::GetConnectionStatus(void* handle) {
  return handle != nullptr && FGetConnectionStatus != nullptr && FGetConnectionStatus(handle);
}

std::string TPluginDriver::GetConnectionDescription(void* handle) {
  if (handle == nullptr || FGetConnectionDescription == nullptr) return {};
  return shared::Utf16ToUtf8(FGetConnectionDescription(handle));
}

bool TPluginDriver::DataSend(void* handle, std::span<const std::uint8_t> data) {
  // A null data pointer fails even when the span is empty.
  if (handle == nullptr || FDataSend == nullptr || data.data() == nullptr) return false;
  return FDataSend(handle, data.data(), static_cast<std::uint32_t>(data.size()));
}

bool TPluginDriver::DataReceive(void* handle, const std::uint8_t*& data, std::int32_t& length) {
  // data is nulled first. length is left untouched on an early failure; otherwise the driver sets
  // it.
  data = nullptr;
  if (handle == nullptr || FDataReceive == nullptr) return false;
  return FDataReceive(handle, &data, &length);
}

}  // namespace surpio::prtkqs
