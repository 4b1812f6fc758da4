// Firmware download and upload over the fake device and codec: the segments
// sent and their order, the extra bytes, every refusal with its one message
// (none of them after the target was switched to its boot loader), and the
// upload's blocks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/runtime/kernel/com_operations_harness.h"

namespace surpio::runtime {
namespace {

using test::Bytes;
using Texts = std::vector<std::string>;

// Calls the operations directly, against the fake target and codec, instead of queueing commands;
// Folder is declared before Package because Package's initializer uses it.
struct TFirmwareRig : test::TOpsRig {
  test::TTempFolder Folder;
  std::string Package = Folder.File("app.kqf");

  explicit TFirmwareRig(const std::function<void(TComProfile&)>& edit = [](TComProfile&) {}) {
    // The file only has to exist: the segments the fake codec returns come from Codec.Segments,
    // and a missing file is a separate refusal.
    test::WriteFile(Package, Bytes{1});
    SetProfile(edit);
    Thread->SetTargetAppCodecId(0, test::kCodecId);
    Thread->SetTargetAppCodecConfig(0, "<c/>");
    // Connecting last means each test starts connected, with the profile edit and the codec
    // assignment already in place.
    Connect();
  }

  // Package is read at call time, so a test that changes it before Download (as the NoFile refusal
  // does) sends the changed path.
  bool Download(Bytes extra = {}) { return Ops->DoDownload(TDataPathParams(0, extra, Package)); }
  bool Upload(std::uint32_t start, std::uint32_t end, const std::string& path) {
    TAddressRangeParams params(0, path);
    params.StartAddress = start;
    params.EndAddress = end;
    return Ops->DoUpload(params);
  }
  [[nodiscard]] Texts Downloads() const {
    Texts calls;
    for (const std::string& call : Calls()) {
      // rfind(…, 0) == 0 is a prefix test, so this keeps only the calls that begin with
      // "Download".
      if (call.rfind("Download", 0) == 0) calls.push_back(call);
    }
    return calls;
  }
};

TEST(ComDownload, SendsTheSegmentsSortedByUnsignedAddressOrAsDecoded) {
  // Sorting compares addresses as unsigned, so 0x80000000 goes last even though it would be
  // negative as a signed 32-bit value; without sorting, the segments go in the order they were
  // decoded.
  for (const bool sort : {true, false}) {
    SCOPED_TRACE(sort);
    TFirmwareRig rig([&](TComProfile& p) { p.SetSortAppSegments(sort); });
    rig.Codec.Segments = {
        {0x80000000u, Bytes(4, 1)}, {0x10000, Bytes(4, 2)}, {0x20000, Bytes(2, 3)}};
    ASSERT_TRUE(rig.Download());
    const Texts expected =
        sort ? Texts{"Download 0x00010000 4", "Download 0x00020000 2", "Download 0x80000000 4"}
             : Texts{"Download 0x80000000 4", "Download 0x00010000 4", "Download 0x00020000 2"};
    EXPECT_EQ(rig.Downloads(), expected);
    // Decoded in the application, written in the boot loader, then reset.
    const Texts calls = rig.Calls();
    const auto at = [&](const std::string& call) {
      // Index of the first matching call, or calls.size() if there is none, so a missing call
      // fails the EXPECT_LT checks that follow.
      return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(at("Codec Decode " + rig.Package), at("BootMode"));
    EXPECT_LT(at("BootMode"), at(expected[0]));
    EXPECT_LT(at(expected[2]), at("Reset"));
    // Live counts open codec handles; zero means every handle that was opened was closed again.
    EXPECT_EQ(rig.Codec.Live, 0);
    EXPECT_EQ(rig.MessagesAt(5),
              (Texts{"Entering bootloader...", "Bootloader has been entered.",
                     "File downloading... (\"" + rig.Package + "\").",
                     "File has been successfully downloaded (\"" + rig.Package + "\").",
                     "Resetting unit...", "Unit has been successfully reset."}));
    EXPECT_TRUE(rig.MessagesAt(1).empty());
    // Five events for three segments; the first carries the segment count, 3.
    ASSERT_EQ(rig.Events.Progress.size(), 5u);
    EXPECT_EQ(rig.Events.Progress[0].Caption, "File downloading...");
    EXPECT_EQ(rig.Events.Progress[0].Kind, 3);
    EXPECT_EQ(rig.Events.Progress[0].Value, 3);
    EXPECT_EQ(rig.Events.Progress[3].Value, 2);
  }
}

TEST(ComDownload, ExtraBytesFollowTheApplicationInBlocksOfTheLongestSegment) {
  TFirmwareRig rig([](TComProfile& p) { p.SetSortAppSegments(false); });
  rig.Codec.Segments = {{0x1000, Bytes(32, 1)}, {0x2000, Bytes(16, 2)}};
  ASSERT_TRUE(rig.Download(Bytes(40, 9)));
  // The 40 extra bytes start at 0x2010, the end of the last segment sent, in blocks of 32 bytes
  // (the longest segment): 32 bytes at 0x2010, then 8 at 0x2030, so the last extra byte sits at
  // 0x2037.
  EXPECT_EQ(rig.Downloads(), (Texts{"Download 0x00001000 32", "Download 0x00002000 16",
                                    "Download 0x00002010 32", "Download 0x00002030 8"}));
  EXPECT_EQ(rig.Target.Peek(0x2037, 1), (Bytes{9}));
}

struct TRefusal {
  const char* Name;
  std::function<void(TFirmwareRig&)> Setup;
  // Message is the expected level-1 text, with its first %p replaced by the rig's package path.
  std::string Message;  // %p: the package path
};

class ComDownloadRefusal : public ::testing::TestWithParam<TRefusal> {};

// Each refusal: one message, no switch to the boot loader, no codec left open.
TEST_P(ComDownloadRefusal, LeavesTheTargetInItsApplication) {
  TFirmwareRig rig;
  rig.Codec.Segments = {{0x1000, Bytes(4, 1)}};
  // Setup runs after the connect; Forget then drops whatever it logged, so only the download's own
  // message is checked.
  GetParam().Setup(rig);
  rig.Forget();
  EXPECT_FALSE(rig.Download());
  std::string message = GetParam().Message;
  if (const auto at = message.find("%p"); at != std::string::npos)
    message.replace(at, 2, rig.Package);
  EXPECT_EQ(rig.MessagesAt(1), (Texts{message}));
  EXPECT_EQ(rig.Count("BootMode"), 0);
  EXPECT_FALSE(rig.Target.InBootLoader());
  EXPECT_EQ(rig.Codec.Live, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ComDownloadRefusal,
    ::testing::Values(
        TRefusal{"NoDownloadFeature",
                 [](TFirmwareRig& rig) {
                   // Clearing both feature bits is not enough on its own: the target info has to
                   // be read again before the operations see the change.
                   rig.Target.Reported.Features &= ~std::uint32_t{0x1000 | 0x8000};
                   ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
                 },
                 "Kernel error: Target cannot download firmware!"},
        TRefusal{"NoCodec", [](TFirmwareRig& rig) { rig.Thread->SetTargetAppCodecId(0, "_x_"); },
                 "Kernel error: No application codec assigned for project's communication "
                 "thread!"},
        TRefusal{"CodecDoesNotOpen", [](TFirmwareRig& rig) { rig.Codec.OpenFails = true; },
                 "Kernel error: Application codec \"Fake codec\" could not be initialized!"},
        TRefusal{"NoFile", [](TFirmwareRig& rig) { rig.Package += ".missing"; },
                 "Kernel error: File for download \"%p\" not found!"},
        TRefusal{"DecodeError", [](TFirmwareRig& rig) { rig.Codec.DecodeResult = 5; },
                 "Kernel error: Application codec \"Fake codec\" could not decode file \"%p\"!"},
        TRefusal{"NoSegments", [](TFirmwareRig& rig) { rig.Codec.Segments.clear(); },
                 "Kernel error: No data segments in application file \"%p\"!"},
        TRefusal{"NotConnected",
                 [](TFirmwareRig& rig) { ASSERT_TRUE(rig.Ops->DoDisconnect(0, true)); },
                 "Kernel error: Cannot perform command, target with system ID 0 is "
                 "disconnected!"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ComDownload, FailuresAfterTheSwitchAreReportedOnce) {
  TFirmwareRig rig([](TComProfile& p) { p.SetWriteRetryCount(2); });
  rig.Codec.Segments = {{0x1000, Bytes(4, 1)}, {0x1004, Bytes(4, 2)}};
  // The failed switch to the boot loader stops the download before any segment is sent.
  rig.Target.FailNext("BootMode");
  EXPECT_FALSE(rig.Download());
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Error while entering bootloader!"}));
  EXPECT_EQ(rig.Count("Download"), 0);

  rig.Forget();
  // The hook runs on every call, so each attempt at the second segment arms a new failure; with a
  // write retry count of 2, the segment is tried twice and both tries fail.
  rig.Target.During = [&](const std::string& call) {
    if (call == "Download 0x00001004 4") rig.Target.FailNext("Download");
  };
  EXPECT_FALSE(rig.Download());
  EXPECT_EQ(rig.Count("Download 0x00001004"), 2);
  EXPECT_EQ(rig.Count("Reset"), 0);
  EXPECT_TRUE(rig.Target.InBootLoader());  // left there, not sent back
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: Error while downloading file \"" + rig.Package + "\"!"}));
  EXPECT_EQ(rig.Codec.Live, 0);
}

TEST(ComDownload, ATargetThatCannotResetEndsWithoutReset) {
  TFirmwareRig rig;
  // Without feature bit 0x800, the download skips the reset: the last info message is the
  // announcement, with no success line after it.
  rig.Target.Reported.Features &= ~std::uint32_t{0x800};
  ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  rig.Codec.Segments = {{0x1000, Bytes(4, 1)}};
  rig.Forget();
  ASSERT_TRUE(rig.Download());
  EXPECT_EQ(rig.Count("Reset"), 0);
  EXPECT_EQ(rig.MessagesAt(5).back(), "Resetting unit...");
}

TEST(ComUpload, ReadsTheRangeInBlocksAndEncodesThem) {
  TFirmwareRig rig;
  rig.Codec.SegmentSize = 32;
  rig.Target.Poke(0x1040, Bytes{7});
  const std::string out = rig.Folder.File("up.kqf");
  // 0x1000 to 0x1050 is 80 bytes, read in blocks of 32, 32 and 16; the byte poked at 0x1040 is the
  // first byte of the third block.
  ASSERT_TRUE(rig.Upload(0x1000, 0x1050, out));
  EXPECT_EQ(rig.Calls(), (Texts{"Codec Open", "Codec PropLoad <c/>", "Upload 0x00001000 32",
                                "Upload 0x00001020 32", "Upload 0x00001040 16",
                                "Codec Encode " + out, "Codec Close"}));
  ASSERT_EQ(rig.Codec.Encoded.size(), 3u);
  EXPECT_EQ(rig.Codec.Encoded[2].first, 0x1040u);
  EXPECT_EQ(rig.Codec.Encoded[2].second[0], 7);
  EXPECT_EQ(rig.MessagesAt(5),
            (Texts{"Application code uploading...",
                   "Application has been uploaded and saved to \"" + out + "\"."}));
  ASSERT_EQ(rig.Events.Progress.size(), 5u);
  EXPECT_EQ(rig.Events.Progress[0].Kind, 4);
  EXPECT_EQ(rig.Events.Progress[0].Value, 3);
}

TEST(ComUpload, BlockSizes) {
  struct TCase {
    const char* Name;
    // Set on the fake codec before the configuration is loaded; the second case shows that the
    // configuration's size replaces it.
    std::intptr_t SegmentSize;  // before the configuration
    std::string Config;
    std::int32_t BytesPerAddress;
    std::uint32_t End;  // from 0x1000
    Texts Uploads;
  };
  const TCase cases[] = {
      {"NoSizeGivesSixteen",
       0,
       "<c/>",
       1,
       0x1020,
       {"Upload 0x00001000 16", "Upload 0x00001010 16"}},
      // The configuration is loaded before the size is read.
      {"SizeOfTheConfiguration",
       16,
       "<size>24</size>",
       1,
       0x1020,
       {"Upload 0x00001000 24", "Upload 0x00001018 8"}},
      // Two bytes per address: the range holds twice its length in bytes,
      // and blocks hold whole address units.
      {"TwoBytesPerAddress",
       11,
       "<c/>",
       2,
       0x1010,
       {"Upload 0x00001000 10", "Upload 0x00001005 10", "Upload 0x0000100A 10",
        "Upload 0x0000100F 2"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFirmwareRig rig;
    rig.Codec.SegmentSize = c.SegmentSize;
    rig.Thread->SetTargetAppCodecConfig(0, c.Config);
    rig.Thread->SetBytesPerAddress(c.BytesPerAddress);
    ASSERT_TRUE(rig.Upload(0x1000, c.End, rig.Folder.File("up.kqf")));
    Texts uploads;
    for (const std::string& call : rig.Calls()) {
      if (call.rfind("Upload", 0) == 0) uploads.push_back(call);
    }
    EXPECT_EQ(uploads, c.Uploads);
  }
}

TEST(ComUpload, Refusals) {
  TFirmwareRig rig;
  const std::string out = rig.Folder.File("up.kqf");
  // An empty range (start equal to end) gives "No data segments to upload!".
  EXPECT_FALSE(rig.Upload(0x1000, 0x1000, out));
  // Far more than any firmware: refused before anything is read.
  EXPECT_FALSE(rig.Upload(0, 0x2000000, out));
  // The 4-byte block is read once, and then the encode fails.
  rig.Codec.EncodeResult = 2;
  EXPECT_FALSE(rig.Upload(0x1000, 0x1004, out));
  // Five Upload calls fail, and the upload is reported once as an error.
  rig.Target.FailNext("Upload", 5);
  EXPECT_FALSE(rig.Upload(0x1000, 0x1004, out));
  EXPECT_EQ(rig.MessagesAt(1),
            (Texts{"Kernel error: No data segments to upload!",
                   "Kernel error: Error while uploading application!",
                   "Kernel error: Application codec \"Fake codec\" could not encode file \"" + out +
                       "\"!",
                   "Kernel error: Error while uploading application!"}));
  // One read from the encode case plus the five failed reads here; the empty and the oversized
  // range read nothing.
  EXPECT_EQ(rig.Count("Upload"), 1 + 5);
  EXPECT_EQ(rig.Codec.Live, 0);

  // Without feature bit 0x10000, and once the target info is read again, the upload is refused
  // before any read.
  rig.Target.Reported.Features &= ~std::uint32_t{0x10000};
  ASSERT_TRUE(rig.Ops->ReadTargetInfo(0, true));
  rig.Forget();
  EXPECT_FALSE(rig.Upload(0x1000, 0x1004, out));
  EXPECT_EQ(rig.MessagesAt(1), (Texts{"Kernel error: Target cannot upload firmware!"}));
}

}  // namespace
}  // namespace surpio::runtime
