// The protocol plug-in's exports (kind 2): one TProtocol per handle, and a
// library-wide default object whose settings every Open copies.

#include <memory>
#include <mutex>
#include <string>

#include "plugins/prtkqs/messages.h"
#include "plugins/prtkqs/protocol.h"
#include "shared/plugin/guarded.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"

namespace surpio::prtkqs {
namespace {

// GetFlags reports this for any handle: the protocol kind together with the config flag.
constexpr std::uint32_t kFlags = shared::kPluginKindProtocol | shared::kPluginFlagConfig;
constexpr char16_t kDescription[] = u"Kestrova";
constexpr char16_t kId[] = u"_58A8584F_D66C_45BE_91B6_CFB185C53EA4_";

// A protocol with the texts its exports hand out by pointer.
struct TInstance {
  TInstance() = default;
  // Open uses this constructor to seed each new instance from the defaults object's protocol
  // settings.
  explicit TInstance(const TProtocolSettings& settings) : Protocol(settings) {}
  TProtocol Protocol;
  // These hold the UTF-16 conversions that GetConnectionDescription and DriverID return by
  // pointer. Each call overwrites its string, so a returned pointer lasts only until the next such
  // call on the same handle.
  std::u16string ConnectionDescription;
  std::u16string DriverId;
};

// A function-local static is built on first use, so it does not depend on the order in which the
// library's globals initialize.
shared::TPluginObjects<TInstance>& Objects() {
  static shared::TPluginObjects<TInstance> objects;
  return objects;
}

// The text LocalizationSave hands out, kept until the next call.
struct TLocalizationText {
  std::mutex Lock;
  // The pointer that LocalizationSave hands out refers into this string, so it should not be used
  // after the next LocalizationSave call reassigns it.
  std::string Text;
};

TLocalizationText& LocalizationText() {
  static TLocalizationText text;
  return text;
}

}  // namespace
}  // namespace surpio::prtkqs

using namespace surpio::prtkqs;  // NOLINT: this file is the library's C edge
namespace shared = surpio::shared;

extern "C" {

SURPIO_EXPORT void* Open() noexcept {
  return Objects().Open([](const TInstance& defaults) {
    // The factory is given the defaults object and builds the new instance from a copy of its
    // protocol settings.
    return std::make_unique<TInstance>(defaults.Protocol.Settings());
  });
}

// The protocol's destructor closes its driver instance before the driver library goes.
SURPIO_EXPORT bool Close(void* handle) noexcept { return Objects().Close(handle); }

SURPIO_EXPORT const char16_t* GetDescription() noexcept { return kDescription; }

// The handle is ignored because the flags are the same for the library and every instance; only a
// null output pointer fails.
SURPIO_EXPORT bool GetFlags(void* /*handle*/, std::uint32_t* flags) noexcept {
  if (flags == nullptr) return false;
  *flags = kFlags;
  return true;
}

SURPIO_EXPORT const char16_t* GetID() noexcept { return kId; }

SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept { return shared::kPluginInterfaceVersion; }

SURPIO_EXPORT bool LocalizationLoad(void* handle, const char* xml) noexcept {
  // Localization texts are library-wide, so only a null handle is accepted. False is Guarded's
  // fallback result when LoadLocalization throws on text that does not parse.
  if (handle != nullptr || xml == nullptr) return false;
  return shared::Guarded(false, [&] {
    LoadLocalization(xml);
    return true;
  });
}

SURPIO_EXPORT bool LocalizationSave(void* handle, const char** xml) noexcept {
  // *xml is cleared before the work starts, so a failed call leaves the caller no stale pointer.
  if (handle != nullptr || xml == nullptr) return false;
  *xml = nullptr;
  return shared::Guarded(false, [&] {
    TLocalizationText& kept = LocalizationText();
    // The lock covers replacing Text and taking its pointer, so two concurrent callers do not both
    // write the string at once.
    const std::lock_guard lock(kept.Lock);
    kept.Text = SaveLocalization();
    *xml = kept.Text.c_str();
    return true;
  });
}

SURPIO_EXPORT bool SetCallbackTarget(void* handle, void* target) noexcept {
  // False is the fallback result when WithLive does not run the body for this handle.
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    i.Protocol.SetCallbackTarget(target);
    return true;
  });
}

SURPIO_EXPORT bool SetLogCallback(void* handle, shared::TPluginLogCallback callback) noexcept {
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    i.Protocol.SetLogCallback(callback);
    return true;
  });
}

SURPIO_EXPORT bool SetProgressCallback(void* handle,
                                       shared::TPluginProgressCallback callback) noexcept {
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    i.Protocol.SetProgressCallback(callback);
    return true;
  });
}

SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  // A null xml fails before the handle is looked at.
  if (xml == nullptr) return false;
  return Objects().With(handle, true, false,
                        [&](TInstance& i) { return i.Protocol.LoadSettingsText(xml); });
}

SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  // *xml is cleared first, so a failed lookup leaves no stale pointer.
  if (xml == nullptr) return false;
  *xml = nullptr;
  return Objects().With(handle, true, false, [&](TInstance& i) {
    *xml = i.Protocol.SaveSettingsText().c_str();
    return true;
  });
}

SURPIO_EXPORT std::intptr_t PropGet(void* handle, std::uint32_t index) noexcept {
  // A handle the body does not run for yields 0, the fallback value.
  return Objects().With<std::intptr_t>(handle, true, 0,
                                       [&](TInstance& i) { return i.Protocol.PropGet(index); });
}

SURPIO_EXPORT bool PropSet(void* handle, std::uint32_t index, std::intptr_t value) noexcept {
  return Objects().With(handle, true, false,
                        [&](TInstance& i) { return i.Protocol.PropSet(index, value); });
}

// This always returns false, whatever the handle or value.
SURPIO_EXPORT bool PropConfig(void* /*handle*/, std::uint32_t /*value*/) noexcept { return false; }

SURPIO_EXPORT bool SetDriver(void* handle, const char16_t* driverPath) noexcept {
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    // The driver path arrives as UTF-16 and is converted to UTF-8 before it reaches the protocol.
    return i.Protocol.SetDriver(shared::Utf16ToUtf8(driverPath));
  });
}

SURPIO_EXPORT bool OpenDriver(void* handle, std::uint8_t reopen) noexcept {
  // Any nonzero byte counts as a request to reopen.
  return Objects().WithLive(handle, false,
                            [&](TInstance& i) { return i.Protocol.OpenDriver(reopen != 0); });
}

SURPIO_EXPORT bool DriverPropLoad(void* handle, const char* xml) noexcept {
  if (xml == nullptr) return false;
  return Objects().WithLive(handle, false,
                            [&](TInstance& i) { return i.Protocol.DriverPropLoad(xml); });
}

SURPIO_EXPORT bool DriverPropSave(void* handle, const char** xml) noexcept {
  if (xml == nullptr) return false;
  *xml = nullptr;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    // A null text from the protocol fails the call and leaves *xml null.
    const std::string* text = i.Protocol.DriverPropSave();
    if (text == nullptr) return false;
    *xml = text->c_str();
    return true;
  });
}

SURPIO_EXPORT bool DriverPropConfig(void* handle, std::uint32_t value) noexcept {
  return Objects().WithLive(handle, false,
                            [&](TInstance& i) { return i.Protocol.DriverPropConfig(value); });
}

SURPIO_EXPORT const char16_t* DriverID(void* handle) noexcept {
  // A handle the body does not run for yields an empty string literal, which has static storage.
  // Otherwise the pointer refers to DriverId and lasts until the next DriverID call on this
  // handle.
  return Objects().WithLive<const char16_t*>(handle, u"", [](TInstance& i) {
    i.DriverId = shared::Utf8ToUtf16(i.Protocol.DriverId());
    return i.DriverId.c_str();
  });
}

SURPIO_EXPORT bool Connect(void* handle) noexcept {
  return Objects().WithLive(handle, false, [](TInstance& i) { return i.Protocol.Connect(); });
}

SURPIO_EXPORT bool Disconnect(void* handle) noexcept {
  return Objects().WithLive(handle, false, [](TInstance& i) { return i.Protocol.Disconnect(); });
}

SURPIO_EXPORT bool GetConnectionStatus(void* handle) noexcept {
  return Objects().WithLive(handle, false,
                            [](TInstance& i) { return i.Protocol.GetConnectionStatus(); });
}

SURPIO_EXPORT const char16_t* GetConnectionDescription(void* handle) noexcept {
  return Objects().WithLive<const char16_t*>(handle, u"", [](TInstance& i) {
    // The text is converted anew on every call, replacing the string that earlier callers received
    // pointers into.
    i.ConnectionDescription = shared::Utf8ToUtf16(i.Protocol.ConnectionDescription());
    return i.ConnectionDescription.c_str();
  });
}

SURPIO_EXPORT bool DataRead(void* handle, std::uint32_t systemId, std::uint32_t address,
                            std::uint8_t* buffer, std::uint32_t length) noexcept {
  // A null buffer is accepted only with length 0, so an empty span can still reach the protocol.
  if (buffer == nullptr && length > 0) return false;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    return i.Protocol.DataRead(systemId, address, {buffer, static_cast<std::size_t>(length)});
  });
}

SURPIO_EXPORT bool DataWrite(void* handle, std::uint32_t systemId, std::uint32_t address,
                             const std::uint8_t* data, std::uint32_t length,
                             std::uint8_t wait) noexcept {
  if (data == nullptr && length > 0) return false;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    // wait is a byte flag, and any nonzero value passes true.
    return i.Protocol.DataWrite(systemId, address, {data, static_cast<std::size_t>(length)},
                                wait != 0);
  });
}

SURPIO_EXPORT bool Download(void* handle, std::uint32_t systemId, std::uint32_t address,
                            const std::uint8_t* data, std::uint32_t length) noexcept {
  if (data == nullptr && length > 0) return false;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    return i.Protocol.Download(systemId, address, {data, static_cast<std::size_t>(length)});
  });
}

SURPIO_EXPORT bool Upload(void* handle, std::uint32_t systemId, std::uint32_t address,
                          std::uint8_t* buffer, std::uint32_t length) noexcept {
  if (buffer == nullptr && length > 0) return false;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    return i.Protocol.Upload(systemId, address, {buffer, static_cast<std::size_t>(length)});
  });
}

SURPIO_EXPORT bool Info(void* handle, std::uint32_t systemId, const std::uint8_t** data,
                        std::uint32_t* length) noexcept {
  // The outputs are reset before the lookup, so every failure path reports null and 0.
  if (data == nullptr || length == nullptr) return false;
  *data = nullptr;
  *length = 0;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    std::span<const std::uint8_t> record;
    // Only the span's pointer and size are handed out; the bytes are not copied here.
    if (!i.Protocol.ReadTargetInfo(systemId, record)) return false;
    *data = record.data();
    *length = static_cast<std::uint32_t>(record.size());
    return true;
  });
}

SURPIO_EXPORT bool Login(void* handle, std::uint32_t systemId, const char* user,
                         const char* password) noexcept {
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    // A null user or password becomes an empty string instead of failing the call.
    return i.Protocol.Login(systemId, user != nullptr ? user : "",
                            password != nullptr ? password : "");
  });
}

SURPIO_EXPORT bool Reset(void* handle, std::uint32_t systemId) noexcept {
  return Objects().WithLive(handle, false,
                            [&](TInstance& i) { return i.Protocol.Reset(systemId); });
}

SURPIO_EXPORT bool BootMode(void* handle, std::uint32_t systemId) noexcept {
  return Objects().WithLive(handle, false,
                            [&](TInstance& i) { return i.Protocol.BootMode(systemId); });
}

SURPIO_EXPORT bool Terminal(void* handle, std::uint32_t systemId, std::uint8_t raw,
                            const std::uint8_t* data, std::uint32_t length,
                            const std::uint8_t** reply, std::uint32_t* replyLength) noexcept {
  // Unlike data, which may be null when empty, reply and replyLength must always be given.
  if ((data == nullptr && length > 0) || reply == nullptr || replyLength == nullptr) return false;
  *reply = nullptr;
  *replyLength = 0;
  return Objects().WithLive(handle, false, [&](TInstance& i) {
    std::span<const std::uint8_t> answer;
    // Any nonzero raw byte selects raw mode.
    if (!i.Protocol.Terminal(systemId, {data, static_cast<std::size_t>(length)}, answer, raw != 0))
      return false;
    // An empty answer still reports success, leaving *reply null and *replyLength 0.
    if (!answer.empty()) {
      *reply = answer.data();
      *replyLength = static_cast<std::uint32_t>(answer.size());
    }
    return true;
  });
}

}  // extern "C"
