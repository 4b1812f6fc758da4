/*
 * Binds the device protocol exports of a plug-in of the protocol kind and wraps them, so that a
 * null handle or an unbound export gives false or an empty text without reaching the library.
 * Flags go to the library as 1 or 0. SetDriver's path is converted to UTF-16, while the property
 * text and the login strings go unconverted. The pointer-and-length results of Info and Terminal
 * are cleared before the call and made consistent after it. DriverPropConfig, DriverPropSave and
 * GetDriverID are bound but have no wrapper here, so callers reach them through ProtocolEntries().
 */
#include "shared/plugin_host/plugin_protocol.h"

#include <utility>

#include "shared/plugin/utf16.h"

namespace surpio::plugin_host {

TPluginProtocol::TPluginProtocol(std::string fileName) : TPlugin(std::move(fileName)) {
  // A library of another kind keeps every entry null and Loaded() false, so each wrapper refuses.
  if (!KindMatches(kKind)) return;
  auto& e = FProtocolEntries;
  e.BootMode = Bind<shared::TBootModeFn>("BootMode");
  e.Connect = Bind<shared::TConnectFn>("Connect");
  e.GetConnectionStatus = Bind<shared::TGetConnectionStatusFn>("GetConnectionStatus");
  e.GetConnectionDescription =
      Bind<shared::TGetConnectionDescriptionFn>("GetConnectionDescription");
  // Unlike the other exports, this one's name comes from the interface's constant rather than a
  // literal.
  e.GetDriverID = Bind<shared::TDriverIDFn>(shared::kGetDriverIdExportName);
  e.DataRead = Bind<shared::TDataReadFn>("DataRead");
  e.DataWrite = Bind<shared::TDataWriteFn>("DataWrite");
  e.Disconnect = Bind<shared::TDisconnectFn>("Disconnect");
  e.Download = Bind<shared::TDownloadFn>("Download");
  e.DriverPropConfig = Bind<shared::TDriverPropConfigFn>("DriverPropConfig");
  e.DriverPropLoad = Bind<shared::TDriverPropLoadFn>("DriverPropLoad");
  e.DriverPropSave = Bind<shared::TDriverPropSaveFn>("DriverPropSave");
  e.Info = Bind<shared::TInfoFn>("Info");
  e.Login = Bind<shared::TLoginFn>("Login");
  e.Reset = Bind<shared::TResetFn>("Reset");
  e.OpenDriver = Bind<shared::TOpenDriverFn>("OpenDriver");
  e.SetDriver = Bind<shared::TSetDriverFn>("SetDriver");
  e.Terminal = Bind<shared::TTerminalFn>("Terminal");
  e.Upload = Bind<shared::TUploadFn>("Upload");
  MarkLoaded();
}

TPluginProtocol::~TPluginProtocol() { TPluginProtocol::Unload(); }

void TPluginProtocol::Unload() noexcept {
  FProtocolEntries = TPluginProtocolEntries{};
  TPlugin::Unload();
}

bool TPluginProtocol::BootMode(void* handle, std::uint32_t systemId) const {
  return handle != nullptr && FProtocolEntries.BootMode != nullptr &&
         FProtocolEntries.BootMode(handle, systemId);
}

bool TPluginProtocol::Connect(void* handle) const {
  return handle != nullptr && FProtocolEntries.Connect != nullptr &&
         FProtocolEntries.Connect(handle);
}

bool TPluginProtocol::Disconnect(void* handle) const {
  return handle != nullptr && FProtocolEntries.Disconnect != nullptr &&
         FProtocolEntries.Disconnect(handle);
}

bool TPluginProtocol::GetConnectionStatus(void* handle) const {
  return handle != nullptr && FProtocolEntries.GetConnectionStatus != nullptr &&
         FProtocolEntries.GetConnectionStatus(handle);
}

std::string TPluginProtocol::GetConnectionDescription(void* handle) const {
  if (handle == nullptr || FProtocolEntries.GetConnectionDescription == nullptr) return {};
  return shared::Utf16ToUtf8(FProtocolEntries.GetConnectionDescription(handle));
}

bool TPluginProtocol::DataRead(void* handle, std::uint32_t systemId, std::uint32_t address,
                               std::uint8_t* buffer, std::uint32_t length) const {
  // length itself is not checked, so a zero length with a non-null buffer still reaches the
  // library.
  return handle != nullptr && buffer != nullptr && FProtocolEntries.DataRead != nullptr &&
         FProtocolEntries.DataRead(handle, systemId, address, buffer, length);
}

bool TPluginProtocol::DataWrite(void* handle, std::uint32_t systemId, std::uint32_t address,
                                const std::uint8_t* data, std::uint32_t length, bool wait) const {
  // wait reaches the export as the integer 1 or 0.
  return handle != nullptr && data != nullptr && FProtocolEntries.DataWrite != nullptr &&
         FProtocolEntries.DataWrite(handle, systemId, address, data, length, wait ? 1 : 0);
}

bool TPluginProtocol::Download(void* handle, std::uint32_t systemId, std::uint32_t address,
                               const std::uint8_t* data, std::uint32_t length) const {
  // Download shares DataWrite's null checks but carries no wait flag.
  return handle != nullptr && data != nullptr && FProtocolEntries.Download != nullptr &&
         FProtocolEntries.Download(handle, systemId, address, data, length);
}

bool TPluginProtocol::Upload(void* handle, std::uint32_t systemId, std::uint32_t address,
                             std::uint8_t* buffer, std::uint32_t length) const {
  // Upload fills the caller's buffer, so like DataRead it refuses a null buffer rather than a null
  // data pointer.
  return handle != nullptr && buffer != nullptr && FProtocolEntries.Upload != nullptr &&
         FProtocolEntries.Upload(handle, systemId, address, buffer, length);
}

bool TPluginProtocol::DriverPropLoad(void* handle, const std::string& xml) const {
  // The text goes as UTF-8 bytes, unlike SetDriver's path; an empty text is refused even before
  // the export is checked.
  return handle != nullptr && !xml.empty() && FProtocolEntries.DriverPropLoad != nullptr &&
         FProtocolEntries.DriverPropLoad(handle, xml.c_str());
}

bool TPluginProtocol::Info(void* handle, std::uint32_t systemId, const std::uint8_t*& data,
                           std::uint32_t& length) const {
  // Both outputs are cleared first, so a refused or failed call leaves data null and length 0.
  data = nullptr;
  length = 0;
  if (handle == nullptr || FProtocolEntries.Info == nullptr) return false;
  // Example: a plug-in that answers true with length 12 but no pointer comes back as true with
  // length 0.
  if (!FProtocolEntries.Info(handle, systemId, &data, &length)) return false;
  // Bytes promised without a buffer would be read from nowhere.
  if (data == nullptr) length = 0;
  return true;
}

bool TPluginProtocol::Login(void* handle, std::uint32_t systemId, const char* user,
                            const char* password) const {
  // The strings reach the library without conversion to UTF-16; null ones are replaced, so the
  // export never sees a null pointer.
  return handle != nullptr && FProtocolEntries.Login != nullptr &&
         FProtocolEntries.Login(handle, systemId, user != nullptr ? user : "",
                                password != nullptr ? password : "");
}

bool TPluginProtocol::OpenDriver(void* handle, bool reopen) const {
  // reopen reaches the export as the integer 1 or 0.
  return handle != nullptr && FProtocolEntries.OpenDriver != nullptr &&
         FProtocolEntries.OpenDriver(handle, reopen ? 1 : 0);
}

bool TPluginProtocol::Reset(void* handle, std::uint32_t systemId) const {
  return handle != nullptr && FProtocolEntries.Reset != nullptr &&
         FProtocolEntries.Reset(handle, systemId);
}

bool TPluginProtocol::SetDriver(void* handle, const std::string& driverPath) const {
  if (handle == nullptr || FProtocolEntries.SetDriver == nullptr) return false;
  // The UTF-16 copy lives in this local until the export returns.
  const std::u16string path = shared::Utf8ToUtf16(driverPath);
  return FProtocolEntries.SetDriver(handle, path.c_str());
}

bool TPluginProtocol::Terminal(void* handle, std::uint32_t systemId, bool raw,
                               const std::uint8_t* data, std::uint32_t length,
                               const std::uint8_t*& reply, std::uint32_t& replyLength) const {
  // Cleared before the guard, so a refused or failed call leaves reply null and replyLength 0;
  // data and length pass on unchecked, even when data is null.
  reply = nullptr;
  replyLength = 0;
  if (handle == nullptr || FProtocolEntries.Terminal == nullptr) return false;
  if (!FProtocolEntries.Terminal(handle, systemId, raw ? 1 : 0, data, length, &reply, &replyLength))
    return false;
  // Example: true with replyLength 8 and a null reply gives true with replyLength 0, an empty
  // reply.
  if (reply == nullptr) replyLength = 0;
  return true;
}

}  // namespace surpio::plugin_host
