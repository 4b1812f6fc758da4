/*
 * Forwards each TComProtocol call to the plug-in host's protocol plug-in and adapts the kernel's
 * types to the plug-in interface. Spans become a pointer and a 32-bit length, and answers the
 * plug-in hands back as a pointer and a length are copied into the caller's vector. A span too
 * long for a 32-bit count is refused with false before any plug-in call. Only the three property
 * calls check for a null handle themselves; every other call passes the handle on unchecked.
 */
#include "runtime/kernel/com_plugin_protocol.h"

#include <limits>

#include "shared/plugin_host/plugin_protocol.h"

namespace surpio::runtime {
namespace {

// The plug-in interface counts bytes in 32 bits.
bool FitsLength(std::size_t size) noexcept {
  // Example: a span of 2^32 bytes would become 0 after the cast to std::uint32_t. Callers
  // therefore test this first, so the plug-in is never given a shortened length.
  return size <= std::numeric_limits<std::uint32_t>::max();
}

// Replaces whatever out held. A null data pointer gives an empty vector whatever length says, so
// an answer the plug-in never set is not read.
void CopyReply(const std::uint8_t* data, std::uint32_t length, std::vector<std::uint8_t>& out) {
  out.assign(data, data + (data != nullptr ? length : 0));
}

}  // namespace

// Answers the description that the plug-in host keeps for the plug-in (GetCachedDescription), and
// does not make an instance call.
std::string TComPluginProtocol::Description() const { return FPlugin.GetCachedDescription(); }

// handle is taken by reference so that the plug-in host can store the new instance in the caller's
// variable.
bool TComPluginProtocol::Open(void*& handle) { return FPlugin.Open(handle); }

bool TComPluginProtocol::Close(void* handle) { return FPlugin.Close(handle); }

bool TComPluginProtocol::SetCallbackTarget(void* handle, void* target) {
  return FPlugin.SetCallbackTarget(handle, target);
}

bool TComPluginProtocol::SetLogCallback(void* handle, shared::TPluginLogCallback callback) {
  return FPlugin.SetLogCallback(handle, callback);
}

bool TComPluginProtocol::SetProgressCallback(void* handle,
                                             shared::TPluginProgressCallback callback) {
  return FPlugin.SetProgressCallback(handle, callback);
}

// A null handle answers false without reaching the plug-in.
bool TComPluginProtocol::PropLoad(void* handle, const std::string& xml) {
  return handle != nullptr && FPlugin.PropLoad(handle, xml);
}

// A null handle answers 0 without a plug-in call. A caller cannot tell this apart from a property
// whose value is 0.
std::intptr_t TComPluginProtocol::PropGet(void* handle, std::uint32_t index) {
  return handle != nullptr ? FPlugin.PropGet(handle, index) : 0;
}

bool TComPluginProtocol::PropSet(void* handle, std::uint32_t index, std::intptr_t value) {
  return handle != nullptr && FPlugin.PropSet(handle, index, value);
}

bool TComPluginProtocol::SetDriver(void* handle, const std::string& driverPath) {
  return FPlugin.SetDriver(handle, driverPath);
}

bool TComPluginProtocol::DriverPropLoad(void* handle, const std::string& xml) {
  return FPlugin.DriverPropLoad(handle, xml);
}

bool TComPluginProtocol::OpenDriver(void* handle, bool reopen) {
  return FPlugin.OpenDriver(handle, reopen);
}

bool TComPluginProtocol::Connect(void* handle) { return FPlugin.Connect(handle); }

bool TComPluginProtocol::Disconnect(void* handle) { return FPlugin.Disconnect(handle); }

bool TComPluginProtocol::GetConnectionStatus(void* handle) {
  return FPlugin.GetConnectionStatus(handle);
}

std::string TComPluginProtocol::GetConnectionDescription(void* handle) {
  return FPlugin.GetConnectionDescription(handle);
}

// data and length start as null and 0. On failure the pointer is replaced by null, so record ends
// up empty rather than filled from whatever the plug-in left behind.
bool TComPluginProtocol::Info(void* handle, std::uint32_t systemId,
                              std::vector<std::uint8_t>& record) {
  const std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  const bool ok = FPlugin.Info(handle, systemId, data, length);
  CopyReply(ok ? data : nullptr, length, record);
  return ok;
}

bool TComPluginProtocol::Login(void* handle, std::uint32_t systemId, const std::string& user,
                               const std::string& password) {
  // The plug-in gets NUL-terminated pointers into the caller's strings, which stay valid for the
  // whole call.
  return FPlugin.Login(handle, systemId, user.c_str(), password.c_str());
}

bool TComPluginProtocol::Reset(void* handle, std::uint32_t systemId) {
  return FPlugin.Reset(handle, systemId);
}

bool TComPluginProtocol::BootMode(void* handle, std::uint32_t systemId) {
  return FPlugin.BootMode(handle, systemId);
}

// Example: a 4096-byte buffer passes the check and the plug-in is asked for 4096 bytes at address.
// When the check fails, && keeps the plug-in from being called at all.
bool TComPluginProtocol::DataRead(void* handle, std::uint32_t systemId, std::uint32_t address,
                                  std::span<std::uint8_t> buffer) {
  return FitsLength(buffer.size()) &&
         FPlugin.DataRead(handle, systemId, address, buffer.data(),
                          static_cast<std::uint32_t>(buffer.size()));
}

bool TComPluginProtocol::DataWrite(void* handle, std::uint32_t systemId, std::uint32_t address,
                                   std::span<const std::uint8_t> data, bool wait) {
  return FitsLength(data.size()) &&
         FPlugin.DataWrite(handle, systemId, address, data.data(),
                           static_cast<std::uint32_t>(data.size()), wait);
}

bool TComPluginProtocol::Download(void* handle, std::uint32_t systemId, std::uint32_t address,
                                  std::span<const std::uint8_t> data) {
  return FitsLength(data.size()) &&
         FPlugin.Download(handle, systemId, address, data.data(),
                          static_cast<std::uint32_t>(data.size()));
}

bool TComPluginProtocol::Upload(void* handle, std::uint32_t systemId, std::uint32_t address,
                                std::span<std::uint8_t> buffer) {
  return FitsLength(buffer.size()) &&
         FPlugin.Upload(handle, systemId, address, buffer.data(),
                        static_cast<std::uint32_t>(buffer.size()));
}

// An empty data span, which is a terminal poll, is passed as it is; its data() may be null. When
// the length check or the plug-in call fails, reply is cleared.
bool TComPluginProtocol::Terminal(void* handle, std::uint32_t systemId, bool raw,
                                  std::span<const std::uint8_t> data,
                                  std::vector<std::uint8_t>& reply) {
  const std::uint8_t* answer = nullptr;
  std::uint32_t length = 0;
  const bool ok = FitsLength(data.size()) &&
                  FPlugin.Terminal(handle, systemId, raw, data.data(),
                                   static_cast<std::uint32_t>(data.size()), answer, length);
  CopyReply(ok ? answer : nullptr, length, reply);
  return ok;
}

}  // namespace surpio::runtime
