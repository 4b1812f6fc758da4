/*
 * Tests the codec's settings XML, its numbered properties, its file-extension check and the
 * ownership of the segment list that Decode hands out. Settings load from and save to a single
 * root element with two children. PropGet and PropSet reach the same fields by numeric id. Decode
 * fills a caller's TAppSegments with storage the codec owns and frees on its next Decode call, so
 * repeated calls must not leak or double free.
 */
#include "plugins/appcodeckq_kqf/codec.h"

#include <gtest/gtest.h>

#include <string>

#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

// Wraps the children in the settings root with an XML declaration, so each case varies only the
// child text.
std::string SettingsXml(std::string_view children) {
  return "<?xml version=\"1.0\"?>\n<kq_kqf_application_codec_settings>" + std::string(children) +
         "</kq_kqf_application_codec_settings>\n";
}

TEST(CodecSettings, LoadReadsEachChildAndKeepsWhatIsMissingOrInvalid) {
  struct TCase {
    const char* Name;
    std::string Xml;
    bool Result;
    std::int32_t SegmentSize;
    std::string Code;
  };
  // A missing root element or text that is not XML makes the load return false; a missing or
  // unparsable child keeps its old value while the load still returns true.
  const TCase cases[] = {
      {"both",
       SettingsXml(
           "<segment_size>64</segment_size><expected_firmware_code>KQ2</expected_firmware_code>"),
       true, 64, "KQ2"},
      {"size only", SettingsXml("<segment_size>-4</segment_size>"), true, -4, "OLD"},
      {"code only", SettingsXml("<expected_firmware_code></expected_firmware_code>"), true, 99, ""},
      {"size not a number", SettingsXml("<segment_size>abc</segment_size>"), true, 99, "OLD"},
      {"escaped code", SettingsXml("<expected_firmware_code>A&amp;B</expected_firmware_code>"),
       true, 99, "A&B"},
      {"no settings element", "<other><segment_size>1</segment_size></other>", false, 99, "OLD"},
      {"not XML", "</segment_size>", false, 99, "OLD"},
      {"empty", "", false, 99, "OLD"},
  };
  for (const TCase& c : cases) {
    // Every case starts from {99, "OLD"}, so an expected 99 or "OLD" means the field was left
    // untouched. For example, "size not a number" returns true but keeps 99.
    TSettings settings{99, "OLD"};
    EXPECT_EQ(LoadSettings(c.Xml, settings), c.Result) << c.Name;
    EXPECT_EQ(settings.segment_size, c.SegmentSize) << c.Name;
    EXPECT_EQ(settings.expected_firmware_code, c.Code) << c.Name;
  }
}

TEST(CodecSettings, SaveWritesBothChildrenInOrderAndLoadsBack) {
  const TSettings saved{-3, "KQ<7>"};
  const std::string xml = SaveSettings(saved);
  const auto size = xml.find("<segment_size>-3</segment_size>");
  const auto code = xml.find("<expected_firmware_code>KQ&lt;7&gt;</expected_firmware_code>");
  ASSERT_NE(xml.find("<kq_kqf_application_codec_settings>"), std::string::npos) << xml;
  ASSERT_NE(size, std::string::npos) << xml;
  ASSERT_NE(code, std::string::npos) << xml;
  // Segment size is written before the firmware code.
  EXPECT_LT(size, code);
  TSettings loaded;
  ASSERT_TRUE(LoadSettings(xml, loaded));
  EXPECT_EQ(loaded.segment_size, -3);
  EXPECT_EQ(loaded.expected_firmware_code, "KQ<7>");
}

TEST(Codec, Properties) {
  TCodec codec;
  // Defaults: segment size 128, the code property reads 0, and an unknown id reads 0.
  EXPECT_EQ(codec.PropGet(kPropSegmentSize), 128);
  EXPECT_EQ(codec.PropGet(kPropExpectedFirmwareCode), 0);
  EXPECT_EQ(codec.PropGet(0), 0);

  EXPECT_TRUE(
      codec.PropSet(kPropSegmentSize, std::intptr_t{0x1'0000'0040}));  // only the low 32 bits count
  EXPECT_EQ(codec.PropGet(kPropSegmentSize), 64);
  EXPECT_TRUE(codec.PropSet(kPropSegmentSize, -5));  // stored as given
  EXPECT_EQ(codec.PropGet(kPropSegmentSize), -5);

  const char code[] = "KQ200";
  // The code property takes a pointer to a C string inside the intptr value; passing 0 clears the
  // code to empty.
  EXPECT_TRUE(codec.PropSet(kPropExpectedFirmwareCode, reinterpret_cast<std::intptr_t>(code)));
  EXPECT_EQ(codec.Settings().expected_firmware_code, "KQ200");
  EXPECT_TRUE(codec.PropSet(kPropExpectedFirmwareCode, 0));
  EXPECT_EQ(codec.Settings().expected_firmware_code, "");
  // Id 3 is not a property, so PropSet refuses it.
  EXPECT_FALSE(codec.PropSet(3, 1));
}

TEST(Codec, PropSaveKeepsItsTextUntilTheNextSave) {
  TCodec codec(TSettings{32, "X"});
  // The first text is read before the next PropSave, the only window the test name promises.
  const char* first = codec.PropSave();
  EXPECT_NE(std::string(first).find("<segment_size>32</segment_size>"), std::string::npos);
  ASSERT_TRUE(codec.PropLoad(SettingsXml("<segment_size>48</segment_size>")));
  const char* second = codec.PropSave();
  EXPECT_NE(std::string(second).find("<segment_size>48</segment_size>"), std::string::npos);
}

TEST(Codec, TestMatchesTheExtensionInAnyCase) {
  struct TCase {
    const char* Name;
    bool Result;
  };
  for (const TCase c : {TCase{"fw.kqf", true}, TCase{"/tmp/FW.KQF", true}, TCase{"a.b.Kqf", true},
                        TCase{"fw.hex", false}, TCase{"fw.kqfx", false}, TCase{"kqf", false},
                        TCase{"/x.kqf/fw", false}, TCase{"", false}, TCase{".kqf", true}}) {
    EXPECT_EQ(TCodec::Test(c.Name), c.Result) << c.Name;
  }
}

TEST(Codec, DecodeHandsOutItsOwnListAndEmptiesItOnFailure) {
  test::TTempFolder folder;
  const std::string file = folder.File("fw.kqf");
  test::TOwnedSegments segments;
  segments.Add(0x1000, test::Pattern(300, 1));
  // 300 bytes with segment size 100 decode as 300 / 100 = 3 segments.
  TCodec codec(TSettings{100, ""});
  ASSERT_EQ(codec.Encode(file, segments.List()), shared::kCodecOk);

  // Starts with a count and a pointer the codec never handed out, so a pass shows Decode
  // overwrites them without freeing them.
  shared::TAppSegments out{77, reinterpret_cast<shared::TAppSegment*>(&out)};
  ASSERT_EQ(codec.Decode(file, out), shared::kCodecOk);
  EXPECT_EQ(out.Count, 3u);
  EXPECT_EQ(test::BytesOf(out), test::BytesOf(segments.List()));

  // The second call frees the first list although it fails; ASan reports a
  // leak or a double free otherwise.
  ASSERT_EQ(codec.Decode(folder.File("missing.kqf"), out), shared::kCodecFileMissing);
  EXPECT_EQ(out.Count, 0u);
  EXPECT_EQ(static_cast<const void*>(out.Segments), nullptr);  // packed field: compare a copy
  // Two successful decodes in a row: the second must free the first list before handing out its
  // own.
  ASSERT_EQ(codec.Decode(file, out), shared::kCodecOk);
  ASSERT_EQ(codec.Decode(file, out), shared::kCodecOk);
  EXPECT_EQ(test::BytesOf(out), test::BytesOf(segments.List()));
}

}  // namespace
}  // namespace surpio::codec
