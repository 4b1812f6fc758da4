#include "runtime/model/host_thread.h"

#include <string>
#include <thread>

namespace surpio::runtime {

namespace {

std::thread::id HostThreadId() noexcept {
  static const std::thread::id id = std::this_thread::get_id();
  return id;
}

// Taken while the runtime loads, so the loading thread is the host thread.
[[maybe_unused]] const bool kTakenAtLoad = (HostThreadId(), true);

}  // namespace

bool OnHostThread() noexcept { return std::this_thread::get_id() == HostThreadId(); }

void RequireHostThread(std::string_view what) {
  if (!OnHostThread())
    throw HostThreadError(std::string(what) + " may only be used on the host thread");
}

}  // namespace surpio::runtime
