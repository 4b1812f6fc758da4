// The Intel HEX inside our packages against an independent reader and
// writer: srec_cat of the srecord package.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

// std::system gives 0 only when the shell command exits with 0, so a missing srec_cat reads as
// false.
bool HaveSrecCat() { return std::system("srec_cat -version >/dev/null 2>&1") == 0; }

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// -1 marks any character that is no hex digit; ParseHexDump relies on it to skip blank columns.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads srec_cat's hex dump: "AAAAAAAA:" then 16 columns of " XX" (blank
// where no byte is), then "#" and the characters.
test::TByteMap ParseHexDump(const std::string& dump) {
  test::TByteMap map;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::uint64_t address = std::stoull(line.substr(0, colon), nullptr, 16);
    std::string columns = line.substr(colon + 1);
    // Cutting at '#' keeps the character column from being read as hex; with no '#', find gives
    // npos and the whole rest of the line stays.
    columns = columns.substr(0, columns.find('#'));
    // Column n's two digits sit at 3n+1 and 3n+2 after its leading space, so " 0A 1B" gives 0x0A
    // at address and 0x1B at address + 1; a short last line stops at its last full column.
    for (std::size_t column = 0; 3 * column + 2 < columns.size(); ++column) {
      const int high = HexValue(columns[3 * column + 1]);
      const int low = HexValue(columns[3 * column + 2]);
      if (high < 0 || low < 0) continue;
      map.emplace(address + column, static_cast<std::uint8_t>(high * 16 + low));
    }
  }
  return map;
}

class SrecCrossCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    // FAIL makes the test fail rather than pass on a machine without srec_cat; a fatal failure in
    // SetUp keeps the test body from running.
    if (!HaveSrecCat()) FAIL() << "srec_cat is missing: run scripts/install-deps.sh";
  }
  test::TTempFolder FFolder;
};

TEST_F(SrecCrossCheck, SrecCatReadsOurHexAsTheSameBytes) {
  // The same six segments are encoded again for each segment size, from 1 to 1000.
  for (const std::int32_t segmentSize : {1, 16, 77, 128, 1000}) {
    test::TOwnedSegments segments;  // ascending, so srec_cat sees no disorder
    // 0xFFF0 + 40 and 0xFFFF8 + 20 both cross a 64 KiB boundary, so an extended address record
    // must fall inside a segment; 0xFFFFFFF0 + 16 ends exactly at the top of the 32-bit space.
    segments.Add(0x0000FFF0, test::Pattern(40, 1));
    segments.Add(0x000FFFF8, test::Pattern(20, 2));
    segments.Add(0x00123456, test::Pattern(300, 3));
    segments.Add(0x7FFFFFFE, test::Pattern(5, 4));
    segments.Add(0x80010000, test::Pattern(129, 5));
    segments.Add(0xFFFFFFF0, test::Pattern(16, 6));
    TSettings settings;
    settings.segment_size = segmentSize;
    std::vector<std::uint8_t> image;
    ASSERT_EQ(FirmwarePackage::EncodeImage(settings, segments.List(), image), shared::kCodecOk);

    std::string text = test::UnpackedText(image);
    text = text.substr(text.find("\r\n") + 2);  // line 1 is no Intel HEX
    const std::string hex = FFolder.File("ours.hex");
    const std::string dump = FFolder.File("ours.dump");
    const std::string errors = FFolder.File("ours.err");
    WriteAll(hex, text);
    const std::string command =
        test::Cat({"srec_cat '", hex, "' -Intel -o '", dump, "' -HEX_Dump 2>'", errors, "'"});
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadAll(errors);
    // srec_cat must accept our file without a single warning, not merely exit with 0.
    EXPECT_EQ(ReadAll(errors), "") << segmentSize;
    EXPECT_EQ(ParseHexDump(ReadAll(dump)), test::BytesOf(segments.List())) << segmentSize;
  }
}

TEST_F(SrecCrossCheck, WeReadSrecCatsHexAsTheSameBytes) {
  const std::string binary = FFolder.File("image.bin");
  // 70000 bytes is more than 65536, so at every offset the data crosses at least one 64 KiB
  // boundary and srec_cat's file carries address records between its data records.
  const auto bytes = test::Pattern(70000, 9);
  WriteAll(binary, std::string(bytes.begin(), bytes.end()));
  const std::string hex = FFolder.File("theirs.hex");
  for (const std::uint32_t offset : {0x0u, 0xFFF00u, 0x8000FF00u}) {
    const std::string command =
        test::Cat({"srec_cat '", binary, "' -Binary -offset ", std::to_string(offset), " -o '", hex,
                   "' -Intel -Output_Block_Size=32"});
    ASSERT_EQ(std::system(command.c_str()), 0);

    test::TPackageParts parts;
    parts.Header = "FWKQ:KQ200:.HEX";
    parts.Line1Header = parts.Header;
    parts.HexText = ReadAll(hex);
    TSettings settings;
    // The expected map is keyed by address, so it does not matter how the decode cuts the bytes
    // into segments.
    settings.segment_size = 100;
    TSegmentList list;
    ASSERT_EQ(FirmwarePackage::DecodeImage(test::BuildPackage(parts), settings, list),
              shared::kCodecOk)
        << offset;
    test::TByteMap expected;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      expected.emplace(std::uint64_t{offset} + i, bytes[i]);
    EXPECT_EQ(test::BytesOf(list.Record()), expected) << offset;
  }
}

}  // namespace
}  // namespace surpio::codec
