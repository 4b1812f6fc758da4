#pragma once
// The host thread: the thread that loaded the runtime. It drives the exported
// interface and runs the periodic routine; the communication threads hand
// their results over to it. Process-wide state of the runtime is changed on
// it alone (see format_settings.h and settings.h).

#include <string_view>

#include "shared/base/error.h"

namespace surpio::runtime {

// A call that only the host thread may make came from another thread.
class HostThreadError : public shared::Error {
 public:
  using Error::Error;
};

// True on the thread that loaded the runtime.
[[nodiscard]] bool OnHostThread() noexcept;

// Throws HostThreadError naming what when called on any other thread.
void RequireHostThread(std::string_view what);

}  // namespace surpio::runtime
