#pragma once
// Firmware download and upload of a communication thread. The application
// codec plug-in that the target record names decodes a package file into
// address segments and encodes uploaded segments into one; the kernel
// switches the target into its boot loader, sends the segments one block
// each, resets the target when it can, and reports progress (kinds 3 and 4)
// and one message per outcome.
//
// Worker thread only. A codec instance lives for one command; the segment
// lists are the command's own and freed on every path.

#include <cstdint>

namespace surpio::runtime {

class TAddressRangeParams;
class TComPluginLookup;
class TComTargetAccess;
class TComThread;
class TDataPathParams;

class TComFirmwareTransfer {
 public:
  // Uploads read no more than this many bytes: far above any firmware image,
  // well below what a package file may hold.
  static constexpr std::uint64_t kMaxUploadBytes = std::uint64_t{16} << 20;

  // All three must outlive this object.
  TComFirmwareTransfer(TComThread& thread, TComTargetAccess& target, TComPluginLookup& plugins)
      : FThread(thread), FTarget(target), FPlugins(plugins) {}

  // ccDownload: the package is decoded and checked before the target is
  // switched into its boot loader; params.Data, when given, is placed after
  // the application. True when every segment went down and the target was
  // reset (or cannot be).
  bool DoDownload(const TDataPathParams& params);
  // ccUpload: target memory [StartAddress, EndAddress) (address units) into
  // the package file params.Text. True when the file was written.
  bool DoUpload(const TAddressRangeParams& params);

 private:
  TComThread& FThread;
  TComTargetAccess& FTarget;
  TComPluginLookup& FPlugins;
};

}  // namespace surpio::runtime
