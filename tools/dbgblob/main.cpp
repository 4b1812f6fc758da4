// dbgblob: writes the packed debug-information blob of a firmware ELF file,
// as a device would hold it.
//   dbgblob <firmware.elf> <blob file> [format version (2)] [bytes per address (1)]

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "plugins/dbgsym_elf/loader.h"
#include "shared/plugin/utf16.h"
#include "tools/dbgblob/debug_info_blob_writer.h"

namespace {

// Prints each loader log message to stderr with its level, after turning the UTF-16 text into
// UTF-8; the context pointer is not used.
void PrintLog(void*, std::uint8_t level, const char16_t* text) {
  std::fprintf(stderr, "loader (%u): %s\n", level, surpio::shared::Utf16ToUtf8(text).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace surpio;
  // Only the ELF and output paths are required; the format version and bytes per address are
  // optional and default to 2 and 1.
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr,
                 "usage: %s <firmware.elf> <blob file> [format version] [bytes per address]\n",
                 argv[0]);
    return 2;
  }
  const auto version =
      static_cast<std::uint32_t>(argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 2);
  const auto bytesPerAddress =
      static_cast<std::uint32_t>(argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1);
  dbgsym::TLoader loader;
  loader.SetLogCallback(&PrintLog);
  const std::uint32_t result = loader.Load(argv[1]);
  // A nonzero result and missing tables both count as a load failure and exit with 1, which keeps
  // it apart from the usage error's 2.
  if (result != shared::kDebugInfoLoadOk || loader.Tables() == nullptr) {
    std::fprintf(stderr, "%s: cannot load (result %u)\n", argv[1], result);
    return 1;
  }
  // Exceptions from packing or writing end the run with exit code 1 and their message.
  try {
    const auto blob = dbgblob::PackDebugInfoBlob(
        dbgblob::WriteDebugInfoPayload(*loader.Tables(), version, bytesPerAddress));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(blob.data()),
              static_cast<std::streamsize>(blob.size()));
    // The stream state is checked once after the write, so it also catches a file that could not
    // be opened.
    if (!out) {
      std::fprintf(stderr, "%s: cannot write\n", argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
