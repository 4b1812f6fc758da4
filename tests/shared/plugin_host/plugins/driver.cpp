// Driver exports of the test driver: a loop-back line, what is sent is
// received.
#include <algorithm>

#include "tests/shared/plugin_host/plugins/fixture.h"

using surpio::testplugin::CountCall;
using surpio::testplugin::Live;
using surpio::testplugin::TInstance;

// Connect fails for an unknown handle and for an instance that is already connected, so a second
// Connect without a Disconnect returns false.
extern "C" SURPIO_EXPORT bool Connect(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || instance->Connected) return false;
  instance->Connected = true;
  return true;
}

extern "C" SURPIO_EXPORT bool Disconnect(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || !instance->Connected) return false;
  instance->Connected = false;
  return true;
}

extern "C" SURPIO_EXPORT bool GetConnectionStatus(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  return instance != nullptr && instance->Connected;
}

extern "C" SURPIO_EXPORT const char16_t* GetConnectionDescription(void* handle) noexcept {
  CountCall();
  // An unknown handle gets an empty string rather than null; both results are static literals.
  return Live(handle) != nullptr ? u"loop (38400,8N1)" : u"";
}

extern "C" SURPIO_EXPORT bool DataSend(void* handle, const std::uint8_t* data,
                                       std::uint32_t length) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || data == nullptr || length == 0) return false;
  try {
    // assign replaces the previous contents, so only the latest send is visible to DataReceive.
    instance->Buffer.assign(data, data + length);
    return true;
  } catch (...) {
    return false;
  }
}

extern "C" SURPIO_EXPORT bool DataReceive(void* handle, const std::uint8_t** data,
                                          std::int32_t* length) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr || data == nullptr || length == nullptr) return false;
  *data = nullptr;
  // *data was already set to null, so a rejected request leaves it null. Receiving does not
  // consume Buffer, and repeated calls see the same bytes.
  const auto waiting = static_cast<std::int32_t>(instance->Buffer.size());
  // *length is in-out: 0 asks for everything waiting. After a 3-byte send, 0 yields 3 and 2 yields
  // the first two bytes, while 5 fails. With nothing waiting, 0 succeeds with a null pointer.
  if (*length == 0) *length = waiting;
  if (*length > waiting) return false;
  *data = *length > 0 ? instance->Buffer.data() : nullptr;
  return true;
}
