#include "plugins/prtkqs/host_driver.h"

#include <limits>

#include "shared/base/error.h"

namespace surpio::prtkqs {

THostDriver::THostDriver(const std::string& path) : FDriver(path) {
  // The host keeps the loader's reason, path included.
  if (!FDriver.LibraryLoaded()) throw shared::Error(FDriver.LoadError());
  // Its calls would all fail; better to say so when it is set.
  if (!FDriver.Loaded()) throw shared::InvalidArgument("not a serial driver plug-in: " + path);
}

bool THostDriver::DataSend(void* handle, std::span<const std::uint8_t> data) {
  if (data.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  return FDriver.DataSend(handle, data.data(), static_cast<std::uint32_t>(data.size()));
}

}  // namespace surpio::prtkqs
