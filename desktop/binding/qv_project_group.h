#pragma once
// TQVProjectGroup: the desktop's wrapper of the runtime's project group, with
// its 16 event slots, and the event trampolines through which the runtime's
// host callbacks reach those slots.

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/binding/runtime_call.h"

namespace surpio::desk {

// Handler signatures of the slots. Handles are the runtime's own values (the
// ones the desktop wrappers hold); data and texts are valid during the call.
using TCmdHandler = std::function<void(void* project, std::int32_t result)>;
using TCmdDataHandler = std::function<void(void* project, std::int32_t result,
                                           const std::uint8_t* data, std::int32_t count)>;
using TErrorHandler = std::function<void(std::int32_t kind, const std::string& text)>;
using TProgressHandler = std::function<void(std::int32_t kind, std::int32_t state,
                                            std::int32_t value, const std::string& caption)>;
using TItemUpdateHandler = std::function<void(void* project, void* list, void* item)>;
// userName and password come in empty and are set by the handler; accepted
// is the runtime's flag, read and set by the handler (1 accepts).
using TTargetLoginRequestHandler =
    std::function<void(void* project, const std::string& targetName, std::string& userName,
                       std::string& password, std::int32_t& accepted)>;

// The slots in the runtime's order; empty after construction, set by the
// group's owner. An event whose slot is empty is accepted and dropped.
struct TQVProjectGroupEvents {
  TCmdHandler OnCmdConnect;
  TCmdHandler OnCmdDisconnect;
  TCmdHandler OnCmdDownload;
  TCmdDataHandler OnCmdRead;
  TCmdHandler OnCmdReset;
  TCmdHandler OnCmdResetToBoot;
  TCmdHandler OnCmdTargetInfo;
  TCmdDataHandler OnCmdTerminal;  // the runtime never raises it
  TCmdHandler OnCmdUploadDebugInfo;
  TCmdHandler OnCmdWrite;
  TCmdHandler OnCmdWriteAndWait;
  TCmdHandler OnCmdWriteAllParams;
  TErrorHandler OnError;
  TProgressHandler OnProgress;
  TItemUpdateHandler OnItemUpdate;
  TTargetLoginRequestHandler OnTargetLoginRequest;
};

class TQVProjectGroup {
 public:
  // Wraps an existing group handle (not null) or makes a new one; either way
  // the 16 trampolines are registered with this wrapper as user pointer. A
  // setter that fails gives the handle back and throws its call error.
  explicit TQVProjectGroup(void* handle);
  explicit TQVProjectGroup(TNewRuntimeObject);
  TQVProjectGroup(const TQVProjectGroup&) = delete;
  TQVProjectGroup& operator=(const TQVProjectGroup&) = delete;
  // Gives the handle back; wipes a log-in answer still kept.
  ~TQVProjectGroup();

  [[nodiscard]] TQVProjectGroupEvents& Events() noexcept { return FEvents; }
  [[nodiscard]] void* Handle() const noexcept { return FHandle.Get(); }

  // A new project of the group; the caller wraps the handle in a TQVProject.
  [[nodiscard]] void* AddProject();
  // Stops the communication threads; call it before freeing the group.
  void Finalize();
  void LocalizationLoad(const std::string& xml);
  // The runtime's periodic step; the events arrive inside it.
  void RunPeriodic();

  // The live group behind a trampoline's user pointer, or null for a null or
  // foreign pointer (never dereferenced before it is known to be live).
  [[nodiscard]] static TQVProjectGroup* FromUser(void* user) noexcept;

 private:
  void Register();

  TQVProjectGroupEvents FEvents;
  detail::TOwnedHandle<TExportId::QVProjectGroupCreate, TExportId::QVProjectGroupDestroy> FHandle;
};

// The trampolines, one per event, with the runtime's callback signatures.
// Each finds its group from the user pointer (false for a null or foreign
// one), calls the slot's handler when there is one, and returns true; any
// exception ends there and gives false.
bool OnCmdConnectCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdDisconnectCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdDownloadCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdReadCallback(void* user, void* project, std::int32_t result, const std::uint8_t* data,
                       std::int32_t count) noexcept;
bool OnCmdResetCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdResetToBootCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdTargetInfoCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdTerminalCallback(void* user, void* project, std::int32_t result, const std::uint8_t* data,
                           std::int32_t count) noexcept;
bool OnCmdUploadDebugInfoCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdWriteCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdWriteAndWaitCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnCmdWriteAllParamsCallback(void* user, void* project, std::int32_t result) noexcept;
bool OnErrorCallback(void* user, std::int32_t kind, const char* text) noexcept;
bool OnProgressCallback(void* user, std::int32_t kind, std::int32_t state, std::int32_t value,
                        const char* caption) noexcept;
bool OnItemUpdateCallback(void* user, void* project, void* list, void* item) noexcept;
// Answered in two calls: the first (userName null) asks the handler and keeps
// its answer, writing the lengths; the second copies at most the lengths the
// runtime passes, writes the accepted flag and wipes the kept texts.
bool OnTargetLoginRequestCallback(void* user, void* project, const char* targetName, char* userName,
                                  std::int32_t* userNameLength, char* password,
                                  std::int32_t* passwordLength, std::int32_t* accepted) noexcept;

}  // namespace surpio::desk
