// Protocol exports of the test protocol: memory reads answer address + offset,
// and the driver identifier is exported as DriverID only.
#include <cstring>

#include "tests/shared/plugin_host/plugins/fixture.h"

using surpio::testplugin::CountCall;
using surpio::testplugin::Live;
using surpio::testplugin::TInstance;

namespace {

// This four-byte static table is handed out by Info. Callers receive a pointer to it, not a copy.
const std::uint8_t kInfo[] = {'D', 'I', 1, 0};

// Ready checks only that the handle is registered, not the connection state, so the data exports
// below work without Connect.
bool Ready(void* handle) { return Live(handle) != nullptr; }

}  // namespace

extern "C" SURPIO_EXPORT bool Connect(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  // Connect needs a non-empty driver path from SetDriver first. Unlike the loop-back driver, a
  // repeated Connect succeeds.
  if (instance == nullptr || instance->DriverPath.empty()) return false;
  instance->Connected = true;
  return true;
}

extern "C" SURPIO_EXPORT bool Disconnect(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  // Disconnect succeeds for any live handle, whether or not it was connected.
  if (instance == nullptr) return false;
  instance->Connected = false;
  return true;
}

extern "C" SURPIO_EXPORT bool GetConnectionStatus(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  return instance != nullptr && instance->Connected;
}

// "via " and the driver path: shows the path made the trip through UTF-16.
extern "C" SURPIO_EXPORT const char16_t* GetConnectionDescription(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return nullptr;
  try {
    // The result is kept in Text so the returned pointer outlives the call. A path u"drv" gives
    // u"via drv", valid until the next call on this handle.
    instance->Text = u"via " + instance->DriverPath;
    return instance->Text.c_str();
  } catch (...) {
    return nullptr;
  }
}

extern "C" SURPIO_EXPORT bool SetDriver(void* handle, const char16_t* path) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || path == nullptr) return false;
  try {
    instance->DriverPath = path;
    // Changing the driver drops the previous driver's settings. An empty path is stored but
    // reported as false, and Connect keeps failing.
    instance->DriverConfig.clear();
    return !instance->DriverPath.empty();
  } catch (...) {
    return false;
  }
}

extern "C" SURPIO_EXPORT bool OpenDriver(void* handle, std::uint8_t reopen) noexcept {
  CountCall();
  // Only the value 1 for reopen succeeds.
  return Ready(handle) && reopen == 1;
}

extern "C" SURPIO_EXPORT bool DriverPropLoad(void* handle, const char* xml) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || xml == nullptr) return false;
  try {
    instance->DriverConfig = xml;
    return true;
  } catch (...) {
    return false;
  }
}

extern "C" SURPIO_EXPORT bool DriverPropSave(void* handle, const char** xml) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || xml == nullptr) return false;
  *xml = instance->DriverConfig.c_str();
  return true;
}

extern "C" SURPIO_EXPORT bool DriverPropConfig(void*, std::uint32_t) noexcept {
  CountCall();
  return false;  // no interactive configuration
}

extern "C" SURPIO_EXPORT const char16_t* DriverID(void* handle) noexcept {
  CountCall();
  // An unknown handle gets an empty literal, not null.
  return Ready(handle) ? u"_DRIVER_" : u"";
}

extern "C" SURPIO_EXPORT bool DataRead(void* handle, std::uint32_t, std::uint32_t address,
                                       std::uint8_t* buffer, std::uint32_t length) noexcept {
  CountCall();
  if (!Ready(handle) || buffer == nullptr) return false;
  // Each byte is the low 8 bits of address + i: address 0x1FE with length 3 fills 0xFE, 0xFF,
  // 0x00. Length 0 succeeds without writing.
  for (std::uint32_t i = 0; i < length; ++i) buffer[i] = static_cast<std::uint8_t>(address + i);
  return true;
}

extern "C" SURPIO_EXPORT bool DataWrite(void* handle, std::uint32_t, std::uint32_t,
                                        const std::uint8_t* data, std::uint32_t length,
                                        std::uint8_t wait) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || data == nullptr) return false;
  try {
    // The target addresses are ignored. Buffer holds the data followed by the wait byte, so length
    // 2 stores three bytes, and length 0 stores only the wait byte.
    instance->Buffer.assign(data, data + length);
    instance->Buffer.push_back(wait);
    return true;
  } catch (...) {
    return false;
  }
}

extern "C" SURPIO_EXPORT bool Download(void* handle, std::uint32_t, std::uint32_t,
                                       const std::uint8_t* data, std::uint32_t length) noexcept {
  CountCall();
  // Download only validates its arguments and stores nothing.
  return Ready(handle) && data != nullptr && length > 0;
}

extern "C" SURPIO_EXPORT bool Upload(void* handle, std::uint32_t, std::uint32_t,
                                     std::uint8_t* buffer, std::uint32_t length) noexcept {
  CountCall();
  if (!Ready(handle) || buffer == nullptr) return false;
  // Every byte becomes 0xAB, whatever address is asked for.
  std::memset(buffer, 0xAB, length);
  return true;
}

extern "C" SURPIO_EXPORT bool Info(void* handle, std::uint32_t systemId, const std::uint8_t** data,
                                   std::uint32_t* length) noexcept {
  CountCall();
  // Only systemId 0 is answered, and length receives the table's size, 4.
  if (!Ready(handle) || data == nullptr || length == nullptr || systemId != 0) return false;
  *data = kInfo;
  *length = sizeof kInfo;
  return true;
}

// Accepts only the user "" with the password "": shows how null texts arrive.
extern "C" SURPIO_EXPORT bool Login(void* handle, std::uint32_t, const char* user,
                                    const char* password) noexcept {
  CountCall();
  // Only non-null empty strings pass. A null user or password fails where "" succeeds, which shows
  // whether the host turned empty texts into null.
  return Ready(handle) && user != nullptr && password != nullptr && *user == '\0' &&
         *password == '\0';
}

extern "C" SURPIO_EXPORT bool Reset(void* handle, std::uint32_t systemId) noexcept {
  CountCall();
  // Reset succeeds only for systemId 0.
  return Ready(handle) && systemId == 0;
}

extern "C" SURPIO_EXPORT bool BootMode(void* handle, std::uint32_t systemId) noexcept {
  CountCall();
  // Like Reset, BootMode succeeds only for systemId 0.
  return Ready(handle) && systemId == 0;
}

// Echoes the query, with the raw flag in front.
extern "C" SURPIO_EXPORT bool Terminal(void* handle, std::uint32_t, std::uint8_t raw,
                                       const std::uint8_t* data, std::uint32_t length,
                                       const std::uint8_t** reply,
                                       std::uint32_t* replyLength) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || reply == nullptr || replyLength == nullptr) return false;
  try {
    // The reply is the raw byte followed by the query: raw 1 with data {0x41, 0x42} gives {1,
    // 0x41, 0x42} and length 3. Null data gives the single raw byte. The reply points into Buffer,
    // so the next DataWrite or Terminal overwrites it.
    instance->Buffer.assign(1, raw);
    if (data != nullptr) instance->Buffer.insert(instance->Buffer.end(), data, data + length);
    *reply = instance->Buffer.data();
    *replyLength = static_cast<std::uint32_t>(instance->Buffer.size());
    return true;
  } catch (...) {
    return false;
  }
}
