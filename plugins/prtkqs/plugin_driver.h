/*
 * Defines TPluginDriver, a TDriverBinding whose library handle sits in FLibrary and whose driver
 * calls go through one stored function pointer per call type, from Open to DataReceive. Alongside
 * them it keeps the identity and description, a flags word, and two reset settings that callers
 * such as TProtocol read back: the reset delay and whether a reply follows a reset. The class
 * cannot be copied, so exactly one object holds each loaded library.
 */
#pragma once
// A driver plug-in library loaded by path and bound by export name. Owns the
// library; whoever opens driver instances closes them before destroying this.

#include <memory>
#include <string>

#include "plugins/prtkqs/driver_binding.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::prtkqs {

class TPluginDriver final : public TDriverBinding {
 public:
  // Loads the library. Throws IoError when it does not load and
  // InvalidArgument when it is not a driver plug-in (kind 1).
  explicit TPluginDriver(const std::string& path);
  ~TPluginDriver() override;
  TPluginDriver(const TPluginDriver&) = delete;
  TPluginDriver& operator=(const TPluginDriver&) = delete;

  [[nodiscard]] std::string Id() const override { return FId; }
  [[nodiscard]] const std::string& Description() const noexcept { return FDescription; }
  [[nodiscard]] std::uint32_t Flags() const noexcept { return FFlags; }

  bool Open(void*& handle) override;
  bool Close(void* handle) override;
  bool PropLoad(void* handle, const std::string& text) override;
  bool PropSave(void* handle, std::string& text) override;
  bool PropConfig(void* handle, std::uint32_t value) override;
  bool Connect(void* handle) override;
  bool Disconnect(void* handle) override;
  [[nodiscard]] bool GetConnectionStatus(void* handle) override;
  [[nodiscard]] std::string GetConnectionDescription(void* handle) override;
  bool DataSend(void* handle, std::span<const std::uint8_t> data) override;
  bool DataReceive(void* handle, const std::uint8_t*& data, std::int32_t& length) override;
  [[nodiscard]] std::int32_t ResetDelay() const override { return FResetDelay; }
  [[nodiscard]] bool ReadableAfterReset() const override { return FReadableAfterReset; }

 private:
  // Deleter for FLibrary; the unique_ptr calls it only for a non-null handle, when the object is
  // destroyed or the pointer is reset.
  struct DlClose {
    void operator()(void* handle) const noexcept;
  };

  // FLibrary is declared first, so it is destroyed after every other member.
  std::unique_ptr<void, DlClose> FLibrary;
  std::string FDescription;
  std::string FId;
  std::uint32_t FFlags = 0;
  // Returned by ResetDelay, and by TProtocol::PropGet for index 2, while no other value has been
  // stored.
  std::int32_t FResetDelay = 2;
  // While false, TProtocol::SendResetCommand reports success once the reset frame is sent and
  // reads no reply code.
  bool FReadableAfterReset = false;

  // Each pointer stays null until it is bound.
  shared::TOpenFn* FOpen = nullptr;
  shared::TCloseFn* FClose = nullptr;
  shared::TPropGetFn* FPropGet = nullptr;
  shared::TPropLoadFn* FPropLoad = nullptr;
  shared::TPropSaveFn* FPropSave = nullptr;
  shared::TPropConfigFn* FPropConfig = nullptr;
  shared::TConnectFn* FConnect = nullptr;
  shared::TDisconnectFn* FDisconnect = nullptr;
  shared::TGetConnectionStatusFn* FGetConnectionStatus = nullptr;
  shared::TGetConnectionDescriptionFn* FGetConnectionDescription = nullptr;
  shared::TDataSendFn* FDataSend = nullptr;
  shared::TDataReceiveFn* FDataReceive = nullptr;
};

}  // namespace surpio::prtkqs
