/*
 * Routes the runtime's project-group events to desktop handlers. Construction registers one
 * trampoline per event, with the wrapper's address as user pointer, and records that address in a
 * process-wide set of live groups. Each trampoline checks the user pointer against that set, then
 * calls the handler in the matching TQVProjectGroupEvents slot, turning any exception into a false
 * result. Destruction removes the group from the set before the handle is given back. The target
 * log-in event keeps one answer per process between its two runtime calls and wipes it afterwards.
 */
#include "desktop/binding/qv_project_group.h"

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace surpio::desk {

namespace {

// The groups whose trampolines are registered; a user pointer is looked up
// here before it is used. GUI thread only.
std::unordered_set<const void*>& LiveGroups() {
  // The set stores addresses only; they are compared, never dereferenced.
  static std::unordered_set<const void*> groups;
  return groups;
}

// The log-in answer between the two calls of one request (one per process).
struct TLoginAnswer {
  std::string UserName;
  std::string Password;
  // Set by the first call of a log-in request and returned by the second; zero after every wipe.
  std::int32_t Accepted = 0;
};

TLoginAnswer& LoginAnswer() {
  static TLoginAnswer answer;
  return answer;
}

// explicit_bzero overwrites the bytes in a way the compiler may not remove; clear() alone would
// leave them in the buffer, whose capacity it keeps.
void Wipe(std::string& text) noexcept {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

// Runs before each handler call, after each finished answer, on a handler's exception and when any
// group is destroyed.
void WipeLoginAnswer() noexcept {
  TLoginAnswer& answer = LoginAnswer();
  Wipe(answer.UserName);
  Wipe(answer.Password);
  answer.Accepted = 0;
}

// Steps shared by every trampoline: a live group, then its slot's handler.
template <typename Fn>
bool Deliver(void* user, Fn&& fn) noexcept {
  // A handler's exception stays inside this try: the trampolines are noexcept and report failure
  // to the runtime only through false.
  try {
    TQVProjectGroup* const group = TQVProjectGroup::FromUser(user);
    if (group == nullptr) return false;
    fn(group->Events());
    return true;
  } catch (...) {
    return false;
  }
}

// Slot is a pointer to member, so one template serves every result-only event; events.*Slot picks
// the slot, and an empty std::function tests false and is skipped while the event still counts as
// delivered.
template <TCmdHandler TQVProjectGroupEvents::*Slot>
bool DeliverCmd(void* user, void* project, std::int32_t result) noexcept {
  return Deliver(user, [&](TQVProjectGroupEvents& events) {
    if (const TCmdHandler& handler = events.*Slot) handler(project, result);
  });
}

template <TCmdDataHandler TQVProjectGroupEvents::*Slot>
bool DeliverCmdData(void* user, void* project, std::int32_t result, const std::uint8_t* data,
                    std::int32_t count) noexcept {
  return Deliver(user, [&](TQVProjectGroupEvents& events) {
    if (const TCmdDataHandler& handler = events.*Slot) handler(project, result, data, count);
  });
}

// Clamps the size to the int32 range of the runtime's length parameters; a five-byte text gives 5.
std::int32_t LengthOf(const std::string& text) noexcept {
  return static_cast<std::int32_t>(
      std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
}

// Copies min(size, *length) bytes with no terminator: kept size 5 and *length 3 write three bytes.
// A null buffer or length, an empty text or a length below 1 writes nothing.
void CopyKept(const std::string& kept, char* buffer, const std::int32_t* length) noexcept {
  if (buffer == nullptr || length == nullptr || kept.empty() || *length < 1) return;
  const std::size_t n = std::min(kept.size(), static_cast<std::size_t>(*length));
  std::copy_n(kept.data(), n, buffer);
}

}  // namespace

TQVProjectGroup::TQVProjectGroup(void* handle) : FHandle(handle) { Register(); }

TQVProjectGroup::TQVProjectGroup(TNewRuntimeObject) : FHandle(kNewRuntimeObject) { Register(); }

// FHandle is declared after FEvents, so it is destroyed first, after this body; a callback raised
// during its Destroy call is therefore refused by FromUser.
TQVProjectGroup::~TQVProjectGroup() {
  LiveGroups().erase(this);
  WipeLoginAnswer();
}

// Each SURPIO_QV_EVENTS entry expands to one setter call with the handle, this as user pointer and
// the matching trampoline cast to the event's callback type; the first failing setter throws
// through detail::Call.
void TQVProjectGroup::Register() {
  LiveGroups().insert(this);
  try {
#define SURPIO_DESK_REGISTER(event, type)                                 \
  detail::Call<TExportId::SetQVProjectGroupIQVProjectGroupEvents##event>( \
      FHandle.Get(), static_cast<void*>(this), static_cast<type>(&event##Callback));
    SURPIO_QV_EVENTS(SURPIO_DESK_REGISTER)
#undef SURPIO_DESK_REGISTER
  } catch (...) {
    // The members' destructors give the handle back.
    LiveGroups().erase(this);
    throw;
  }
}

// Membership is checked by address alone, so a foreign or destroyed group's pointer is rejected
// before the cast.
TQVProjectGroup* TQVProjectGroup::FromUser(void* user) noexcept {
  if (user == nullptr || !LiveGroups().contains(user)) return nullptr;
  return static_cast<TQVProjectGroup*>(user);
}

// Null when the runtime is not callable, since CallGet then returns void*{}.
void* TQVProjectGroup::AddProject() {
  return detail::CallGet<TExportId::QVProjectGroupIQVProjectGroupAddProject, void*>(Handle());
}

void TQVProjectGroup::Finalize() {
  detail::Call<TExportId::QVProjectGroupIQVProjectGroupFinalize>(Handle());
}

void TQVProjectGroup::LocalizationLoad(const std::string& xml) {
  detail::Call<TExportId::QVProjectGroupIQVProjectGroupLocalizationLoad>(Handle(), xml.c_str());
}

void TQVProjectGroup::RunPeriodic() {
  detail::Call<TExportId::QVProjectGroupIQVProjectGroupRunPeriodic>(Handle());
}

// ---- Trampolines ----------------------------------------------------------------

bool OnCmdConnectCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdConnect>(user, project, result);
}
bool OnCmdDisconnectCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdDisconnect>(user, project, result);
}
bool OnCmdDownloadCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdDownload>(user, project, result);
}
bool OnCmdReadCallback(void* user, void* project, std::int32_t result, const std::uint8_t* data,
                       std::int32_t count) noexcept {
  return DeliverCmdData<&TQVProjectGroupEvents::OnCmdRead>(user, project, result, data, count);
}
bool OnCmdResetCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdReset>(user, project, result);
}
bool OnCmdResetToBootCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdResetToBoot>(user, project, result);
}
bool OnCmdTargetInfoCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdTargetInfo>(user, project, result);
}
bool OnCmdTerminalCallback(void* user, void* project, std::int32_t result, const std::uint8_t* data,
                           std::int32_t count) noexcept {
  return DeliverCmdData<&TQVProjectGroupEvents::OnCmdTerminal>(user, project, result, data, count);
}
bool OnCmdUploadDebugInfoCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdUploadDebugInfo>(user, project, result);
}
bool OnCmdWriteCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdWrite>(user, project, result);
}
bool OnCmdWriteAndWaitCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdWriteAndWait>(user, project, result);
}
bool OnCmdWriteAllParamsCallback(void* user, void* project, std::int32_t result) noexcept {
  return DeliverCmd<&TQVProjectGroupEvents::OnCmdWriteAllParams>(user, project, result);
}

// A null text reaches the handler as an empty string; std::string cannot be built from a null
// pointer.
bool OnErrorCallback(void* user, std::int32_t kind, const char* text) noexcept {
  return Deliver(user, [&](TQVProjectGroupEvents& events) {
    if (events.OnError) events.OnError(kind, text != nullptr ? text : "");
  });
}

bool OnProgressCallback(void* user, std::int32_t kind, std::int32_t state, std::int32_t value,
                        const char* caption) noexcept {
  return Deliver(user, [&](TQVProjectGroupEvents& events) {
    if (events.OnProgress) events.OnProgress(kind, state, value, caption != nullptr ? caption : "");
  });
}

bool OnItemUpdateCallback(void* user, void* project, void* list, void* item) noexcept {
  return Deliver(user, [&](TQVProjectGroupEvents& events) {
    if (events.OnItemUpdate) events.OnItemUpdate(project, list, item);
  });
}

bool OnTargetLoginRequestCallback(void* user, void* project, const char* targetName, char* userName,
                                  std::int32_t* userNameLength, char* password,
                                  std::int32_t* passwordLength, std::int32_t* accepted) noexcept {
  return Deliver(user, [&](TQVProjectGroupEvents& events) {
    if (!events.OnTargetLoginRequest) return;
    TLoginAnswer& answer = LoginAnswer();
    // First call: userName is null. The old answer is wiped, the handler fills the empty kept
    // strings and sets the flag, which starts from the runtime's value or 0, and the runtime
    // learns the sizes to allocate.
    if (userName == nullptr) {
      WipeLoginAnswer();
      std::int32_t flag = accepted != nullptr ? *accepted : 0;
      try {
        events.OnTargetLoginRequest(project, targetName != nullptr ? targetName : "",
                                    answer.UserName, answer.Password, flag);
      } catch (...) {
        WipeLoginAnswer();
        throw;
      }
      if (accepted != nullptr) *accepted = flag;
      // Kept so the second call writes back the handler's flag.
      answer.Accepted = flag;
      if (userNameLength != nullptr) *userNameLength = LengthOf(answer.UserName);
      if (passwordLength != nullptr) *passwordLength = LengthOf(answer.Password);
      return;
    }
    // Second call: the texts go into the runtime's buffers, the kept flag is written back, and the
    // answer is wiped whatever the copies wrote.
    CopyKept(answer.UserName, userName, userNameLength);
    CopyKept(answer.Password, password, passwordLength);
    if (accepted != nullptr) *accepted = answer.Accepted;
    WipeLoginAnswer();
  });
}

}  // namespace surpio::desk
