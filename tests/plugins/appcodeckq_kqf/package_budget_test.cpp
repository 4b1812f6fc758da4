// Small packages that would cut their text into millions of tiny segments:
// the segment list stays within a multiple of the data it holds. The inputs
// are made here from their description, not stored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "shared/base/error.h"
#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

using test::Record;

// runs runs of length bytes each, every run at offset 0 of its own 64 KiB
// block when spread, else all at the same address.
std::string Runs(std::size_t runs, std::uint8_t length, bool spread) {
  std::string text;
  const std::vector<std::uint8_t> data(length, 0x5A);
  for (std::size_t r = 0; r < runs; ++r) {
    if (spread) {
      text += Record(IntelHex::kRecordExtendedLinear, 0,
                     {static_cast<std::uint8_t>(r >> 8), static_cast<std::uint8_t>(r)});
      text += "\n";
    }
    text += Record(IntelHex::kRecordData, 0, data) + "\n";
  }
  return text;
}

std::string ReadFailure(const std::string& text, std::int32_t segmentSize, TSegmentList& list) {
  try {
    EXPECT_EQ(IntelHex::ReadSegments(text, segmentSize, list), shared::kCodecOk);
  } catch (const shared::FormatError& e) {
    EXPECT_TRUE(list.Empty());
    return e.what();
  }
  return "";
}

TEST(PackageBudget, FiveMillionOneByteRecordsAtOneAddressAreRefused) {
  // As large a text as a package may hold, of one-byte records all at
  // address 0: each would become a segment of its own.
  const std::string header = FirmwarePackage::HeaderText("KQ");
  test::TPackageParts parts{header, header, false, "", ""};
  const std::string line = Record(IntelHex::kRecordData, 0, {0x00}) + "\n";
  const std::size_t lines =
      (FirmwarePackage::kMaxPackageTextSize - test::PackageText(parts).size()) / line.size();
  ASSERT_GT(lines, 4'700'000u);
  parts.HexText.reserve(lines * line.size());
  for (std::size_t i = 0; i < lines; ++i) parts.HexText += line;
  const std::vector<std::uint8_t> image = test::BuildPackage(parts);
  ASSERT_LT(image.size(), 64u * 1024u);

  // Refused after the free runs, not after millions of segments (the first
  // pass over the text, which any package takes, is what costs time here).
  TSegmentList list;
  EXPECT_EQ(FirmwarePackage::DecodeImage(image, TSettings{}, list), shared::kCodecFormatError);
  EXPECT_TRUE(list.Empty());
}

struct TRunCase {
  const char* Name;
  std::size_t Runs;
  std::uint8_t Length;
  bool Spread;
  bool Accepted;
};

TEST(PackageBudget, RunsBeyondTheFreeOnesNeedSixteenBytesEach) {
  const std::vector<TRunCase> cases = {
      {"free runs of one byte", IntelHex::kFreeRuns, 1, false, true},
      {"one more", IntelHex::kFreeRuns + 1, 1, false, false},
      {"spread runs of one byte", IntelHex::kFreeRuns + 1, 1, true, false},
      {"runs of sixteen bytes", 3 * IntelHex::kFreeRuns, 16, true, true},
      {"runs of fifteen bytes", 3 * IntelHex::kFreeRuns, 15, true, false},
  };
  for (const TRunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSegmentList list;
    const std::string failure = ReadFailure(Runs(c.Runs, c.Length, c.Spread), 128, list);
    if (c.Accepted) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(list.Count(), c.Runs);
    } else {
      EXPECT_NE(failure.find("separate runs"), std::string::npos) << failure;
    }
  }
  // The refusal comes as soon as the budget is broken.
  TSegmentList list;
  EXPECT_EQ(ReadFailure(Runs(2 * IntelHex::kFreeRuns, 1, false), 128, list),
            "Intel HEX text holds 4097 separate runs for 4097 data bytes so far; at most 4096 "
            "runs, or one per 16 data bytes, are accepted");
}

}  // namespace
}  // namespace surpio::codec
