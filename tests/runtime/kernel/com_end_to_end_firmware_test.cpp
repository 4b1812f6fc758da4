// Firmware and debug information end to end: a package written by the codec
// plug-in goes into the simulated device's flash through its boot loader and
// comes back by upload; the device's packed debug information is uploaded
// once and then taken from the project's cache.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/kernel/debug_info_blob.h"
#include "tests/runtime/kernel/com_device_rig.h"
#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using enum TComCommandCode;
using test::Bytes;
using test::TDeviceOptions;
using test::TDeviceRig;
using Texts = std::vector<std::string>;

// Start of the application area in the simulator's default device info; packages are written at
// this address, and flash reads and upload ranges are based on it.
const std::uint32_t kFlash = devsim::TSimConfig::DefaultInfo().AppStartAddress;
// With 128-byte segments, the codec splits a 5000-byte image into 40 segments: 39 full ones (4992
// bytes) and one of 8 bytes.
constexpr char kCodecConfig[] =
    "<kq_kqf_application_codec_settings><segment_size>128</segment_size>"
    "<expected_firmware_code>STKEA3</expected_firmware_code></kq_kqf_application_codec_settings>";

// The i >> 9 term makes the pattern differ from one 512-byte stretch to the next, so a segment
// written at the wrong offset shows up in the comparison: bytes 0 and 256 are both 0, but byte 512
// is (15872 + 1) & 0xFF = 1.
Bytes MakeImage(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + (i >> 9));
  return bytes;
}

// Writes image at address into a package file through the codec plug-in.
void WritePackage(TDeviceRig& rig, const std::string& path, std::uint32_t address, Bytes image) {
  const plugin_host::TPluginAppCodec& codec = rig.Codec();
  void* handle = nullptr;
  ASSERT_TRUE(codec.Open(handle));
  // The settings are loaded before Encode so that the package is written in 128-byte segments;
  // this handle is separate from the one the worker opens for its own transfers.
  ASSERT_TRUE(codec.PropLoad(handle, kCodecConfig));
  // A single segment covers the whole image and points into image, a by-value parameter, so its
  // data stays alive until Encode returns.
  shared::TAppSegment segment{address, static_cast<std::uint32_t>(image.size()), 0, image.data()};
  const shared::TAppSegments list{1, &segment};
  EXPECT_EQ(codec.Encode(handle, path, list), shared::kCodecOk);
  codec.Close(handle);
}

// The bytes of a package file, read back through the codec plug-in, in address order.
Bytes ReadPackage(TDeviceRig& rig, const std::string& path, std::uint32_t& address) {
  const plugin_host::TPluginAppCodec& codec = rig.Codec();
  void* handle = nullptr;
  EXPECT_TRUE(codec.Open(handle));
  shared::TAppSegments list{0, nullptr};
  Bytes bytes;
  if (codec.Decode(handle, path, list) == shared::kCodecOk) {
    // The first segment's address becomes the result; an empty list leaves it 0.
    address = list.Count > 0 ? list.Segments[0].Address : 0;
    for (std::uint32_t i = 0; i < list.Count; ++i) {
      const shared::TAppSegment& s = list.Segments[i];
      // Segments must follow each other without gaps, so their joined bytes equal one contiguous
      // image: after a first 128-byte segment at kFlash, the second must start at kFlash + 128.
      EXPECT_EQ(s.Address, address + bytes.size());
      bytes.insert(bytes.end(), s.Data, s.Data + s.Length);
    }
  }
  // Close runs whether or not the decode succeeded; on a failed decode the result is empty and
  // address keeps its value.
  codec.Close(handle);
  return bytes;
}

Bytes Flash(TDeviceRig& rig, std::size_t length) {
  // Reads the simulated device's memory directly rather than through the protocol, so the test
  // sees what actually landed in flash.
  return rig.Device().WithMemory([&](devsim::TSimMemory& m) { return *m.Read(kFlash, length); });
}

// The end address is exclusive: kFlash to kFlash + 5000 reads back exactly the 5000 bytes of the
// image.
std::unique_ptr<TAddressRangeParams> UploadParams(const std::string& path, std::uint32_t start,
                                                  std::uint32_t end) {
  auto params = std::make_unique<TAddressRangeParams>(0, path);
  params->StartAddress = start;
  params->EndAddress = end;
  return params;
}

// A connected device and a package of an image of size bytes at the start
// of its flash.
struct TPackage {
  test::TTempFolder Folder;
  TDeviceRig Rig;
  Bytes Image;
  // Path's initializer uses Folder, so Folder must stay declared before it.
  std::string Path = Folder.File("app.kqf");

  explicit TPackage(std::size_t size) : Image(MakeImage(size)) {
    // The worker's codec gets the same settings the package was written with; the package is
    // written before the worker starts, which happens in StartAndConnect.
    Rig.Thread->SetTargetAppCodecConfig(0, kCodecConfig);
    WritePackage(Rig, Path, kFlash, Image);
    EXPECT_TRUE(Rig.StartAndConnect());
  }
};

TEST(ComEndToEndFirmware, APackageGoesDownAndComesBackByteForByte) {
  TPackage p(5000);
  TDeviceRig& rig = p.Rig;
  const Bytes& image = p.Image;
  const std::string& package = p.Path;
  const test::TTempFolder& folder = p.Folder;

  ASSERT_TRUE(rig.Command(ccDownload, std::make_unique<TDataPathParams>(0, Bytes{}, package)));
  EXPECT_EQ(Flash(rig, image.size()), image);
  // One download means exactly one switch to the boot loader and one reset, and the device ends up
  // back in its application.
  EXPECT_EQ(rig.Device().BootModes(), 1);
  EXPECT_EQ(rig.Device().Resets(), 1);
  EXPECT_FALSE(rig.Device().InBootLoader());
  EXPECT_TRUE(rig.MessagesAt(1).empty());
  // Progress of every one of the 40 segments of 128 bytes.
  int steps = 0;
  for (const auto& p : rig.Events.Progress) {
    // Only events of kind 3 in state 1 count; their values must run 0, 1, 2, … in order, one per
    // segment.
    if (p.Kind == 3 && p.State == 1) {
      EXPECT_EQ(p.Value, steps++);
    }
  }
  EXPECT_EQ(steps, 40);

  const std::string uploaded = folder.File("back.kqf");
  ASSERT_TRUE(rig.Command(ccUpload, UploadParams(uploaded, kFlash, kFlash + 5000)));
  std::uint32_t address = 0;
  EXPECT_EQ(ReadPackage(rig, uploaded, address), image);
  EXPECT_EQ(address, kFlash);
  EXPECT_TRUE(rig.MessagesAt(1).empty());
}

TEST(ComEndToEndFirmware, AnInterruptedDownloadFailsOnceAndTheNextOneSucceeds) {
  TPackage p(1024);
  TDeviceRig& rig = p.Rig;
  const Bytes& image = p.Image;
  const std::string& package = p.Path;

  // The line goes quiet after two segments.
  const std::uint8_t download = *devsim::CommandFromName("download");
  // The download requests numbered before + 1 and before + 2 are answered; from before + 3 on, the
  // device stays silent, so the 1024-byte package (8 segments) breaks off partway through.
  rig.Device().SetSilence(devsim::TSilence{download, rig.Device().Requests(download) + 3, 0});
  EXPECT_FALSE(rig.Command(ccDownload, std::make_unique<TDataPathParams>(0, Bytes{}, package)));
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: Error while downloading file \"" + package + "\"!"}));
  // A failure after the switch leaves the device in its boot loader; the next download has to
  // start from there.
  EXPECT_TRUE(rig.Device().InBootLoader());

  // Clears the recorded messages so that the check for an empty error list covers only the second
  // attempt.
  rig.Forget();
  rig.Device().SetSilence(std::nullopt);
  ASSERT_TRUE(rig.Command(ccDownload, std::make_unique<TDataPathParams>(0, Bytes{}, package)));
  EXPECT_EQ(Flash(rig, image.size()), image);
  EXPECT_FALSE(rig.Device().InBootLoader());
  EXPECT_TRUE(rig.MessagesAt(1).empty());
}

TEST(ComEndToEndFirmware, RefusalsOfTheRealCodec) {
  test::TTempFolder folder;
  TDeviceRig rig;
  rig.Thread->SetTargetAppCodecConfig(0, kCodecConfig);
  ASSERT_TRUE(rig.StartAndConnect());
  const std::string broken = folder.File("broken.kqf");
  // A hundred 0x55 bytes are not a package the real codec can decode.
  test::WriteFile(broken, Bytes(100, 0x55));
  const std::string missing = folder.File("missing.kqf");
  // The parent folders do not exist, so the codec cannot create the file it encodes into.
  const std::string unwritable = folder.File("no/such/folder/up.kqf");
  EXPECT_FALSE(rig.Command(ccDownload, std::make_unique<TDataPathParams>(0, Bytes{}, broken)));
  EXPECT_FALSE(rig.Command(ccDownload, std::make_unique<TDataPathParams>(0, Bytes{}, missing)));
  EXPECT_FALSE(rig.Command(ccUpload, UploadParams(unwritable, kFlash, kFlash + 16)));
  const std::string codec = rig.Codec().GetCachedDescription();
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: Application codec \"" + codec + "\" could not decode file \"" +
                       broken + "\"!",
                   "Kernel error: File for download \"" + missing + "\" not found!",
                   "Kernel error: Application codec \"" + codec + "\" could not encode file \"" +
                       unwritable + "\"!"}));
  // None of the three refusals switched the device to its boot loader, including the refusal of
  // the upload.
  EXPECT_EQ(rig.Device().BootModes(), 0);
}

TEST(ComEndToEndFirmware, DebugInformationIsUploadedOnceThenTakenFromTheCache) {
  test::TTempFolder project;
  TDeviceOptions options;
  options.Firmware = std::string(SURPIO_TEST_DATA_DIR) + "/dbgsym/meter_dwarf4.elf";
  options.ProjectFolder = project.Folder();
  std::string cache;
  Bytes blob;
  {
    TDeviceRig rig(options);
    blob = rig.Firmware->DebugInfoBlob();
    ASSERT_TRUE(rig.StartAndConnect());
    // The debug information upload starts on its own after the connect; the test waits for that
    // command's completion event.
    rig.WaitFor([&] { return rig.Events.CountCommands(ccUploadDebugInfo) > 0; });
    shared::TTargetSystem target;
    rig.Thread->GetTargetSystem(0, target);
    ASSERT_TRUE(target.DebugInfoValid);
    EXPECT_EQ(target.DebugInfoData, blob);
    EXPECT_FALSE(UnpackDebugInfoBlob(target.DebugInfoData).empty());
    // The upload needs at least one request per 128-byte block: a 1000-byte blob, for example,
    // takes (1000 + 127) / 128 = 8.
    EXPECT_GE(rig.Device().Requests(*devsim::CommandFromName("upload")), (blob.size() + 127) / 128);
    cache = project.Folder() + "metadata/debug_info/" + target.DdpFileName();
    EXPECT_EQ(test::ReadFile(cache), blob);
  }
  TDeviceRig rig(options);
  ASSERT_TRUE(rig.StartAndConnect());
  rig.WaitFor([&] { return rig.Events.CountCommands(ccUploadDebugInfo) > 0; });
  // Zero upload requests show that the second connect took the blob from the cache file written by
  // the first rig.
  EXPECT_EQ(rig.Device().Requests(*devsim::CommandFromName("upload")), 0u);
  shared::TTargetSystem target;
  rig.Thread->GetTargetSystem(0, target);
  EXPECT_TRUE(target.DebugInfoValid);
  EXPECT_EQ(target.DebugInfoData, blob);
  EXPECT_EQ(rig.MessagesAt(5).back(),
            "Debug info has been loaded from backup file \"" + cache + "\".");

  // A fresh upload asked for by the project reads the device again.
  rig.Thread->DeleteDebugInfoBackup(0);
  ASSERT_TRUE(rig.Command(ccUploadDebugInfo, std::make_unique<TComCommandParams>(0)));
  EXPECT_GE(rig.Device().Requests(*devsim::CommandFromName("upload")), (blob.size() + 127) / 128);
  EXPECT_EQ(test::ReadFile(cache), blob);
}

}  // namespace
}  // namespace surpio::runtime
