/*
 * Binds the serial driver exports of a plug-in of the driver kind and wraps each one, so that a
 * null handle or an unbound export gives false or an empty text without a call. Construction also
 * reads the readable-after-reset bit once from the cached flags. Connect is the one wrapper that
 * changes the object: it stores the reset delay after each attempt, which is why it is not const.
 */
#include "shared/plugin_host/plugin_driver.h"

#include <utility>

#include "shared/plugin/utf16.h"

namespace surpio::plugin_host {

TPluginDriver::TPluginDriver(std::string fileName) : TPlugin(std::move(fileName)) {
  if (!KindMatches(kKind)) return;
  FDriverEntries.Connect = Bind<shared::TConnectFn>("Connect");
  FDriverEntries.GetConnectionDescription =
      Bind<shared::TGetConnectionDescriptionFn>("GetConnectionDescription");
  FDriverEntries.GetConnectionStatus = Bind<shared::TGetConnectionStatusFn>("GetConnectionStatus");
  FDriverEntries.DataSend = Bind<shared::TDataSendFn>("DataSend");
  FDriverEntries.DataReceive = Bind<shared::TDataReceiveFn>("DataReceive");
  FDriverEntries.Disconnect = Bind<shared::TDisconnectFn>("Disconnect");
  // Flags() is 0 when GetFlags is missing or answers false, so such a driver reads as not readable
  // after reset.
  FReadableAfterReset = (Flags() & shared::kPluginFlagReadableAfterReset) != 0;
  MarkLoaded();
}

TPluginDriver::~TPluginDriver() { TPluginDriver::Unload(); }

void TPluginDriver::Unload() noexcept {
  FDriverEntries = TPluginDriverEntries{};
  TPlugin::Unload();
}

bool TPluginDriver::Connect(void* handle) {
  if (handle == nullptr || FDriverEntries.Connect == nullptr) return false;
  const bool connected = FDriverEntries.Connect(handle);
  // The property arrives as an intptr_t and is narrowed to 32 bits.
  FResetDelay = static_cast<std::int32_t>(PropGet(handle, 1));
  return connected;
}

bool TPluginDriver::Disconnect(void* handle) const {
  return handle != nullptr && FDriverEntries.Disconnect != nullptr &&
         FDriverEntries.Disconnect(handle);
}

bool TPluginDriver::GetConnectionStatus(void* handle) const {
  return handle != nullptr && FDriverEntries.GetConnectionStatus != nullptr &&
         FDriverEntries.GetConnectionStatus(handle);
}

std::string TPluginDriver::GetConnectionDescription(void* handle) const {
  if (handle == nullptr || FDriverEntries.GetConnectionDescription == nullptr) return {};
  return shared::Utf16ToUtf8(FDriverEntries.GetConnectionDescription(handle));
}

bool TPluginDriver::DataSend(void* handle, const std::uint8_t* data, std::uint32_t length) const {
  // A null data pointer is refused even when length is 0.
  return handle != nullptr && data != nullptr && FDriverEntries.DataSend != nullptr &&
         FDriverEntries.DataSend(handle, data, length);
}

bool TPluginDriver::DataReceive(void* handle, const std::uint8_t*& data,
                                std::int32_t& length) const {
  // data is cleared first, so every false answer leaves no pointer from an earlier call, while
  // length keeps what the driver or the caller left.
  data = nullptr;
  if (handle == nullptr || FDriverEntries.DataReceive == nullptr) return false;
  // Example: a driver that answers true with length 4 and no buffer gives false here, while length
  // 0 or below with no buffer still gives true.
  if (!FDriverEntries.DataReceive(handle, &data, &length)) return false;
  // Bytes promised without a buffer would be read from nowhere.
  return length <= 0 || data != nullptr;
}

}  // namespace surpio::plugin_host
