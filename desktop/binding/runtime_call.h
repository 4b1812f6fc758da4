#pragma once
// The call protocol every wrapper method follows:
// - an entry that is not callable (library not loaded, unloaded, or only
//   partly bound) makes no call and gives the empty value of the result type;
// - the wrapper's handle goes first, the method's arguments after it; a text
//   argument is a pointer to its bytes, never null;
// - a false result raises shared::Error "Error while calling library
//   function Func<export name>!";
// - a text result takes two calls, the second with a buffer of
//   max(length, 1) bytes.
// Exceptions of other kinds (std::bad_alloc) pass unchanged.

#include <algorithm>
#include <cstdint>
#include <string>

#include "desktop/binding/runtime_entries.h"
#include "desktop/binding/runtime_library.h"

namespace surpio::desk {

// A wrapper constructor tag: make a new runtime object through the family's
// Create export, where the other constructor wraps an existing handle.
struct TNewRuntimeObject {
  explicit TNewRuntimeObject() = default;
};
inline constexpr TNewRuntimeObject kNewRuntimeObject{};

namespace detail {

// The message of a false result of id's export.
[[nodiscard]] std::string CallErrorText(TExportId id);
[[noreturn]] void RaiseCallError(TExportId id);

// The callable entry of id, typed; null when it must not be called.
template <TExportId Id>
[[nodiscard]] typename TExportFn<Id>::Type Entry() noexcept {
  return reinterpret_cast<typename TExportFn<Id>::Type>(CallableEntry(Id));
}

// A call whose only result is its success.
template <TExportId Id, typename... Args>
void Call(Args... args) {
  if (const auto fn = Entry<Id>()) {
    if (!fn(args...)) RaiseCallError(Id);
  }
}

// A call with one out value after the arguments; T{} when not callable.
template <TExportId Id, typename T, typename... Args>
[[nodiscard]] T CallGet(Args... args) {
  T value{};
  if (const auto fn = Entry<Id>()) {
    if (!fn(args..., &value)) RaiseCallError(Id);
  }
  return value;
}

// A two-call text result after the arguments.
template <TExportId Id, typename... Args>
[[nodiscard]] std::string CallText(Args... args) {
  std::string text;
  if (const auto fn = Entry<Id>()) {
    std::int32_t length = 0;
    if (!fn(args..., nullptr, &length)) RaiseCallError(Id);
    text.assign(static_cast<std::size_t>(std::max<std::int32_t>(length, 1)), '\0');
    if (!fn(args..., text.data(), &length)) RaiseCallError(Id);
    if (length < 1) text.clear();
  }
  return text;
}

// A handle the wrapper owns: made by the family's Create or taken over, and
// always given back through the family's Destroy (whose result, like
// Create's, is not examined).
template <TExportId CreateId, TExportId DestroyId>
class TOwnedHandle {
 public:
  // Takes over handle; a null handle is a caller's fault (InvalidArgument).
  explicit TOwnedHandle(void* handle);
  explicit TOwnedHandle(TNewRuntimeObject) noexcept {
    if (const auto create = Entry<CreateId>()) create(&FHandle);
  }
  TOwnedHandle(const TOwnedHandle&) = delete;
  TOwnedHandle& operator=(const TOwnedHandle&) = delete;
  ~TOwnedHandle() {
    if (const auto destroy = Entry<DestroyId>()) destroy(FHandle);
  }
  [[nodiscard]] void* Get() const noexcept { return FHandle; }

 private:
  void* FHandle = nullptr;
};

// Throws shared::InvalidArgument for a null handle; returns it otherwise.
void* RequireHandle(void* handle, TExportId family);

template <TExportId CreateId, TExportId DestroyId>
TOwnedHandle<CreateId, DestroyId>::TOwnedHandle(void* handle)
    : FHandle(RequireHandle(handle, CreateId)) {}

}  // namespace detail

}  // namespace surpio::desk
