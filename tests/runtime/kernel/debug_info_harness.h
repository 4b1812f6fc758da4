#pragma once
// A debug-information wrapper bound to the real loader plug-in, with its
// messages and change notifications collected, and blobs made from the
// fixture firmware's own tables.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plugins/dbgsym_elf/loader.h"
#include "runtime/kernel/debug_info.h"
#include "shared/plugin_host/plugin_debug_info.h"
#include "tools/dbgblob/debug_info_blob_writer.h"

namespace surpio::runtime::test {

inline const std::string kLoaderLibrary = std::string(SURPIO_BIN_DIR) + "/libdbgsym_elf.so";

inline std::string Firmware(const std::string& name) {
  return std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/" + name;
}

// The blob of a fixture's tables as a device would hold it.
inline std::vector<std::uint8_t> FirmwareBlob(const std::string& name,
                                              std::uint32_t formatVersion = 2,
                                              std::uint32_t bytesPerAddress = 1) {
  dbgsym::TLoader loader;
  if (loader.Load(Firmware(name)) != shared::kDebugInfoLoadOk) return {};
  return dbgblob::PackDebugInfoBlob(
      dbgblob::WriteDebugInfoPayload(*loader.Tables(), formatVersion, bytesPerAddress));
}

struct TDebugInfoHarness {
  TDebugInfoHarness() {
    Wrapper.SetOnMessage([this](std::uint8_t level, const std::string& text) {
      Messages.emplace_back(level, text);
    });
    Wrapper.SetOnChange([this](std::uint8_t code, TDebugInfoWrapper&) { Changes.push_back(code); });
  }
  // The wrapper goes first: it closes its handle through the plug-in.
  ~TDebugInfoHarness() { Wrapper.Unload(); }

  plugin_host::TPluginDebugInfo Plugin{kLoaderLibrary};
  TDebugInfoWrapper Wrapper;
  std::vector<std::pair<int, std::string>> Messages;
  std::vector<std::uint8_t> Changes;
};

}  // namespace surpio::runtime::test
