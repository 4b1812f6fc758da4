// The shared library as the runtime sees it: loaded by path through the
// plug-in host, bound by name, driven through the exports only.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "shared/plugin_host/plugin_app_codec.h"
#include "shared/plugin/plugin_interface.h"
#include "shared/plugin/utf16.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

// SURPIO_BIN_DIR comes from the build, so the test loads the library the build just made, by its
// file name in that folder.
const std::string kLibrary = std::string(SURPIO_BIN_DIR) + "/libappcodeckq_kqf.so";

class CodecExports : public ::testing::Test {
 protected:
  // A library that failed to load stops each test here with the host's load error. The two entry
  // tables are kept so that tests can call the exports directly, past the host's wrappers.
  void SetUp() override {
    ASSERT_TRUE(FPlugin.Loaded()) << FPlugin.LoadError();
    FCommon = &FPlugin.CommonEntries();
    FCodec = &FPlugin.AppCodecEntries();
  }
  void TearDown() override {
    // The default object lives as long as the library; put it back.
    if (FCommon != nullptr) {
      // Tests change the defaults through the null handle, and those changes outlive the test's
      // objects. Property 1 therefore goes back to 128, the value
      // NullHandleSettingsBecomeTheDefaultsOfLaterObjects reads first, and property 2 back to 0
      // before the next test.
      EXPECT_TRUE(FCommon->PropSet(nullptr, 1, 128));
      EXPECT_TRUE(FCommon->PropSet(nullptr, 2, 0));
    }
  }

  // Built once for each test from kLibrary; SetUp checks that the load worked.
  plugin_host::TPluginAppCodec FPlugin{kLibrary};
  const plugin_host::TPluginCommonEntries* FCommon = nullptr;
  const plugin_host::TPluginAppCodecEntries* FCodec = nullptr;
};

// Returns the XML that PropSave gives for the handle, or an empty text with a failed expectation
// when PropSave refuses.
std::string Saved(const plugin_host::TPlugin& plugin, void* handle) {
  std::string xml;
  EXPECT_TRUE(plugin.PropSave(handle, xml));
  return xml;
}

TEST_F(CodecExports, DescribesItselfAsTheKqfApplicationCodec) {
  EXPECT_EQ(FPlugin.Kind(), shared::kPluginKindAppCodec);
  EXPECT_EQ(FPlugin.Flags(), 0x10003u);
  EXPECT_EQ(FPlugin.GetCachedDescription(), "Kestrova KQF");
  EXPECT_EQ(FPlugin.GetCachedId(), "_DC12EDC0_9A99_4EE3_B79E_BF4D4C797A68_");
  ASSERT_NE(FCommon->GetIntfVersion, nullptr);
  EXPECT_EQ(FCommon->GetIntfVersion(), 1);
  ASSERT_NE(FCodec->GetDefaultExtension, nullptr);
  EXPECT_STREQ(FCodec->GetDefaultExtension(), "*.kqf");
  ASSERT_NE(FCodec->GetFileFilter, nullptr);
  EXPECT_EQ(std::u16string(FCodec->GetFileFilter()), u"Kestrova KQF files (*.kqf)|*.kqf");

  std::uint32_t flags = 0;
  int foreign = 0;
  // GetFlags answers for any handle, even one never opened, with the value Flags() reports (65539
  // is 0x10003); only a null output pointer is refused.
  for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&foreign)}) {
    flags = 0;
    EXPECT_TRUE(FCommon->GetFlags(handle, &flags));
    EXPECT_EQ(flags, 65539u);
  }
  EXPECT_FALSE(FCommon->GetFlags(nullptr, nullptr));
  // No dialog, no localization, no callbacks.
  EXPECT_FALSE(FPlugin.PropConfig(nullptr, 0));
  EXPECT_EQ(FCommon->LocalizationLoad, nullptr);
  EXPECT_EQ(FCommon->SetLogCallback, nullptr);
}

TEST_F(CodecExports, ExportsExactlyItsNames) {
  // Lists the dynamic symbols the library defines with nm, so nm must be on the path. The third
  // field of each line is the name, with any symbol version after '@' cut off, and lines without
  // one are skipped; a missing or extra export fails the comparison.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(
      ::popen(("nm -D --defined-only " + kLibrary).c_str(), "r"), ::pclose);
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512];
  while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    if (!name.empty()) names.insert(name.substr(0, name.find('@')));
  }
  const std::set<std::string> expected{
      "Open",           "Close",      "GetDescription", "GetFlags", "GetID",
      "GetIntfVersion", "PropConfig", "PropGet",        "PropSet",  "PropLoad",
      "PropSave",       "Decode",     "Encode",         "Test",     "GetDefaultExtension",
      "GetFileFilter"};
  EXPECT_EQ(names, expected);
}

TEST_F(CodecExports, OnlyLiveHandlesPass) {
  int foreign = 0;
  // The address of a local int is never returned by Open, so it stands for any handle the library
  // did not hand out.
  void* stranger = &foreign;
  void* handle = nullptr;
  ASSERT_TRUE(FPlugin.Open(handle));

  // The count and pointer are not a real list, which shows that a refused Decode still empties the
  // list.
  shared::TAppSegments out{5, reinterpret_cast<shared::TAppSegment*>(&foreign)};
  EXPECT_EQ(FCodec->Decode(nullptr, u"x.kqf", &out), shared::kCodecBadHandle);
  EXPECT_EQ(out.Count, 0u);
  EXPECT_EQ(static_cast<const void*>(out.Segments), nullptr);  // packed field: compare a copy
  EXPECT_EQ(FCodec->Decode(stranger, u"x.kqf", &out), shared::kCodecBadHandle);
  EXPECT_EQ(FCodec->Encode(nullptr, u"x.kqf", &out), shared::kCodecBadHandle);
  EXPECT_EQ(FCodec->Encode(stranger, u"x.kqf", &out), shared::kCodecBadHandle);
  EXPECT_FALSE(FCommon->Test(nullptr, u"x.kqf"));
  EXPECT_FALSE(FCommon->Test(stranger, u"x.kqf"));
  // Test looks only at the name's extension: .kqf passes in either case, while other extensions
  // and a null name do not.
  EXPECT_TRUE(FCommon->Test(handle, u"x.kqf"));
  EXPECT_TRUE(FCommon->Test(handle, u"X.KQF"));
  EXPECT_FALSE(FCommon->Test(handle, u"x.hex"));
  EXPECT_FALSE(FCommon->Test(handle, nullptr));

  EXPECT_EQ(FCommon->PropGet(stranger, 1), 0);
  EXPECT_FALSE(FCommon->PropSet(stranger, 1, 5));
  EXPECT_FALSE(FCommon->PropLoad(stranger, "<kq_kqf_application_codec_settings/>"));
  const char* text = "unchanged";
  EXPECT_FALSE(FCommon->PropSave(stranger, &text));
  // PropSave on an unknown handle fails and also sets the output pointer to null.
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(FCommon->PropSave(handle, nullptr));
  EXPECT_FALSE(FCommon->PropLoad(handle, nullptr));

  // Property 2 reads as 0 through PropGet, and property 3 cannot be set.
  EXPECT_EQ(FCommon->PropGet(handle, 2), 0);
  EXPECT_FALSE(FCommon->PropSet(handle, 3, 1));
  // With a live handle, a null output list gives the general error rather than the handle error.
  EXPECT_EQ(FCodec->Decode(handle, u"x.kqf", nullptr), shared::kCodecError);
  EXPECT_EQ(FCodec->Encode(handle, u"x.kqf", nullptr), shared::kCodecError);

  EXPECT_FALSE(FCommon->Close(nullptr));
  EXPECT_FALSE(FCommon->Close(stranger));
  EXPECT_TRUE(FCommon->Close(handle));
  // A second Close of the same handle fails, and from then on the closed handle is refused like a
  // stranger.
  EXPECT_FALSE(FCommon->Close(handle));
  EXPECT_EQ(FCodec->Decode(handle, u"x.kqf", &out), shared::kCodecBadHandle);
}

// Settings given to the null handle reach only objects opened afterwards: before keeps segment
// size 128 and an empty code, while after starts with 48 and KQ9.
TEST_F(CodecExports, NullHandleSettingsBecomeTheDefaultsOfLaterObjects) {
  EXPECT_EQ(FPlugin.PropGet(nullptr, 1), 128);
  void* before = nullptr;
  ASSERT_TRUE(FPlugin.Open(before));

  const char code[] = "KQ9";
  // Property 2 takes the code as a pointer to text passed in the integer argument; the array lives
  // on past the call.
  ASSERT_TRUE(FPlugin.PropSet(nullptr, 2, reinterpret_cast<std::intptr_t>(code)));
  ASSERT_TRUE(FPlugin.PropLoad(nullptr,
                               "<kq_kqf_application_codec_settings><segment_size>48</segment_size>"
                               "</kq_kqf_application_codec_settings>"));
  // A document whose root is not the codec's settings element is refused.
  EXPECT_FALSE(FPlugin.PropLoad(nullptr, "<other/>"));
  EXPECT_NE(Saved(FPlugin, nullptr).find("<expected_firmware_code>KQ9</expected_firmware_code>"),
            std::string::npos);

  void* after = nullptr;
  ASSERT_TRUE(FPlugin.Open(after));
  EXPECT_EQ(FPlugin.PropGet(after, 1), 48);
  EXPECT_NE(Saved(FPlugin, after).find("<expected_firmware_code>KQ9</expected_firmware_code>"),
            std::string::npos);
  EXPECT_EQ(FPlugin.PropGet(before, 1), 128);
  EXPECT_NE(Saved(FPlugin, before).find("<expected_firmware_code></expected_firmware_code>"),
            std::string::npos);

  // Setting an object leaves the default alone.
  EXPECT_TRUE(FPlugin.PropSet(after, 1, 7));
  EXPECT_EQ(FPlugin.PropGet(nullptr, 1), 48);
  EXPECT_TRUE(FPlugin.Close(before));
  EXPECT_TRUE(FPlugin.Close(after));
}

TEST_F(CodecExports, UploadThenDownloadSequence) {
  test::TTempFolder folder;
  const std::string file = folder.File("upload.kqf");
  test::TOwnedSegments uploaded;
  // The 40 blocks of 128 bytes lie end to end from 0x8000F000 to 0x800103FF. The 64 KiB boundary
  // at 0x80010000 splits them into runs of 4096 and 1024 bytes, which segment size 200 cuts into
  // 21 and 6 segments.
  for (std::uint32_t i = 0; i < 40; ++i)
    uploaded.Add(0x8000F000 + i * 128, test::Pattern(128, static_cast<std::uint8_t>(i)));

  const std::string config =
      "<kq_kqf_application_codec_settings><segment_size>200</segment_size>"
      "<expected_firmware_code>KQ200</expected_firmware_code></kq_kqf_application_codec_settings>";
  void* writer = nullptr;
  ASSERT_TRUE(FPlugin.Open(writer));
  ASSERT_TRUE(FPlugin.PropLoad(writer, config));
  // The writer and reader are separate objects, so the decode depends only on the file and the
  // settings loaded into the reader.
  ASSERT_EQ(FPlugin.Encode(writer, file, uploaded.List()), shared::kCodecOk);
  ASSERT_TRUE(FPlugin.Close(writer));

  void* reader = nullptr;
  ASSERT_TRUE(FPlugin.Open(reader));
  ASSERT_TRUE(FPlugin.PropLoad(reader, config));
  EXPECT_EQ(FPlugin.PropGet(reader, 1), 200);
  shared::TAppSegments segments{};
  ASSERT_EQ(FPlugin.Decode(reader, file, segments), shared::kCodecOk);
  EXPECT_EQ(test::BytesOf(segments), test::BytesOf(uploaded.List()));
  EXPECT_EQ(test::CutsOf(segments), test::ExpectedCuts(uploaded.List(), 200));

  // Another code is refused; the list of the call before is gone.
  ASSERT_TRUE(FPlugin.PropLoad(reader,
                               "<kq_kqf_application_codec_settings><expected_firmware_code>KQ201"
                               "</expected_firmware_code></kq_kqf_application_codec_settings>"));
  // A decode refused for its code also drops the list that the previous Decode handed out.
  EXPECT_EQ(FPlugin.Decode(reader, file, segments), shared::kCodecFormatError);
  EXPECT_EQ(static_cast<const void*>(segments.Segments), nullptr);  // packed field: compare a copy
  // A file that is not there gives kCodecFileMissing, not the format error.
  EXPECT_EQ(FPlugin.Decode(reader, folder.File("none.kqf"), segments), shared::kCodecFileMissing);
  EXPECT_TRUE(FPlugin.Close(reader));
}

}  // namespace
}  // namespace surpio::codec
