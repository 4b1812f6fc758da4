/*
 * Tests the Intel HEX reader and writer against hand-built record lines. Reading must cut each
 * contiguous run of data into segments of at most the segment size, break runs at gaps and address
 * records, and on failure return its code with an empty list. Writing must emit segment or linear
 * address records, clamp the record size, and refuse invalid lists. A seeded round trip ties both
 * together. Expected bytes come from BytesOfRecords, a separate walk of the record bytes, so the
 * checks do not rest on the reader under test.
 */
#include "plugins/appcodeckq_kqf/intel_hex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "shared/base/error.h"
#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

using test::Pattern;
using test::Record;

// Only where a segment starts and how long it is, so expected cuts can be written without their
// data; the defaulted equality lets EXPECT_EQ compare whole vectors.
struct TSegmentShape {
  std::uint32_t Address;
  std::uint32_t Length;
  bool operator==(const TSegmentShape&) const = default;
};

// GoogleTest finds this by argument lookup to print a failing shape as length@hex address, for
// example 128@0x80.
void PrintTo(const TSegmentShape& s, std::ostream* os) {
  *os << s.Length << "@0x" << std::hex << s.Address;
}

std::vector<TSegmentShape> ShapesOf(const TSegmentList& list) {
  std::vector<TSegmentShape> shapes;
  // Keeps the list's order and drops data and Reserved.
  for (const shared::TAppSegment& s : list.Segments()) shapes.push_back({s.Address, s.Length});
  return shapes;
}

// count records of recordLength bytes at consecutive offsets from offset.
std::vector<std::string> DataRun(std::uint16_t offset, int count, std::size_t recordLength,
                                 std::uint8_t seed = 1) {
  std::vector<std::string> lines;
  // Each record gets its own seed, so a byte placed at the wrong offset changes the byte map. The
  // 16-bit cast wraps: DataRun(0xFFFC, 2, 8) gives its second record offset 0x10004 cast to
  // 0x0004.
  for (int i = 0; i < count; ++i) {
    lines.push_back(Record(IntelHex::kRecordData,
                           static_cast<std::uint16_t>(offset + i * recordLength),
                           Pattern(recordLength, static_cast<std::uint8_t>(seed + i))));
  }
  return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  // Parts are appended in the order given.
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::int32_t Read(const std::vector<std::string>& lines, std::int32_t segmentSize,
                  TSegmentList& list) {
  std::string text;
  // Every line, the last included, ends with a newline, and the whole text goes to a single
  // ReadSegments call.
  for (const std::string& line : lines) text += line + "\n";
  return IntelHex::ReadSegments(text, segmentSize, list);
}

// The bytes the data records of a text carry, at the addresses an
// independent walk of the records gives them.
test::TByteMap BytesOfRecords(const std::vector<std::string>& lines) {
  test::TByteMap map;
  std::uint32_t base = 0;
  for (const std::string& line : lines) {
    std::vector<std::uint8_t> bytes;
    // Byte 0 is the length, bytes 1 and 2 the offset, byte 3 the type, and data starts at byte 4.
    EXPECT_TRUE(IntelHex::ReadHexPairs(line, bytes));
    // Lines too short to hold length, offset, type and checksum are skipped.
    if (bytes.size() < 5) continue;
    const std::uint32_t offset = bytes[1] * 256u + bytes[2];
    // A type-2 value is multiplied by 16, so 0x1000 gives base 0x10000.
    if (bytes[3] == 2) base = (bytes[4] * 256u + bytes[5]) * 16u;
    // A type-4 value becomes the upper 16 bits, so 0x0001 gives base 0x10000.
    if (bytes[3] == 4) base = (bytes[4] * 256u + bytes[5]) << 16;
    if (bytes[3] == 0) {
      // The offset is added to the base without wrapping at 16 bits, so a record at 0xFFFC under
      // base 0x10000 continues at 0x20000.
      for (std::size_t i = 0; i < bytes[0]; ++i)
        map.emplace(std::uint64_t{base + offset + i}, bytes[4 + i]);
    }
  }
  return map;
}

// ---- Reading: how runs are cut into segments --------------------------------

struct TReadCase {
  const char* Name;
  std::vector<std::string> Lines;
  std::int32_t SegmentSize;
  // Expected shapes, in list order.
  std::vector<TSegmentShape> Segments;
};

class IntelHexRead : public ::testing::TestWithParam<TReadCase> {};

TEST_P(IntelHexRead, CutsRunsIntoSegments) {
  const TReadCase& c = GetParam();
  TSegmentList list;
  ASSERT_EQ(Read(c.Lines, c.SegmentSize, list), shared::kCodecOk);
  EXPECT_EQ(ShapesOf(list), c.Segments);
  // Comparing with the separate walk shows that cutting neither loses nor moves a byte.
  EXPECT_EQ(test::BytesOf(list.Record()), BytesOfRecords(c.Lines));
  for (const shared::TAppSegment& s : list.Segments()) EXPECT_EQ(s.Reserved, 0u);
}

const std::vector<std::uint8_t> kBase0001{0x00, 0x01};
const std::vector<std::uint8_t> kBase0002{0x00, 0x02};

// Worked cuts: 320 bytes with size 100 give 100, 100, 100 and 20. A jump to 0x1000 ends the
// pending run at 160 bytes. Records at 0x1FFF0 and 0x20000 touch yet stay apart because a type-4
// record lies between them. A type-2 value 0x1000 with offset 0x10 gives 0x10010. Types 3 and 5
// are skipped, and data after the end-of-file record is still read and joins the earlier run. A
// size of zero or below reads as 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntelHexRead,
    ::testing::Values(
        TReadCase{"Records16Size128", DataRun(0, 20, 16), 128, {{0, 128}, {128, 128}, {256, 64}}},
        TReadCase{"Records16Size100",
                  DataRun(0, 20, 16),
                  100,
                  {{0, 100}, {100, 100}, {200, 100}, {300, 20}}},
        TReadCase{"GapClosesPending",
                  Join({DataRun(0, 10, 16), DataRun(0x1000, 1, 16)}),
                  128,
                  {{0, 128}, {128, 32}, {0x1000, 16}}},
        TReadCase{"GapClosesMoreThanOneSegmentWorth",
                  Join({DataRun(0, 2, 16), DataRun(0x100, 1, 16)}),
                  10,
                  {{0, 10}, {10, 10}, {20, 10}, {30, 2}, {0x100, 10}, {0x10A, 6}}},
        TReadCase{"LinearAddressRecordSplitsAdjacentData",
                  Join({{Record(4, 0, kBase0001)},
                        DataRun(0xFFF0, 1, 16),
                        {Record(4, 0, kBase0002)},
                        DataRun(0, 1, 16)}),
                  128,
                  {{0x1FFF0, 16}, {0x20000, 16}}},
        TReadCase{"SegmentAddressRecord",
                  Join({{Record(2, 0, {0x10, 0x00})}, DataRun(0x10, 2, 16)}),
                  128,
                  {{0x10010, 32}}},
        TReadCase{"AboveTwoGiB",
                  Join({{Record(4, 0, {0x80, 0x00})}, DataRun(0x1000, 4, 16)}),
                  48,
                  {{0x80001000, 48}, {0x80001030, 16}}},
        TReadCase{"RecordCrossing64KiBIsNotWrapped",
                  Join({{Record(4, 0, kBase0001)}, DataRun(0xFFFC, 1, 16)}),
                  128,
                  {{0x1FFFC, 16}}},
        TReadCase{"OffsetAfterA64KiBCrossingStartsANewRun",
                  Join({{Record(4, 0, kBase0001)}, DataRun(0xFFFC, 2, 8)}),
                  128,
                  {{0x1FFFC, 8}, {0x10004, 8}}},
        TReadCase{"OtherTypesSkippedAndDataAfterEndOfFileRead",
                  Join({DataRun(0, 1, 16),
                        {Record(3, 0, {1, 2, 3, 4}), Record(5, 0, {1, 2, 3, 4}), Record(1, 0, {})},
                        DataRun(16, 1, 16)}),
                  128,
                  {{0, 32}}},
        TReadCase{"SegmentSizeZeroReadsAs16", DataRun(0, 5, 8), 0, {{0, 16}, {16, 16}, {32, 8}}},
        TReadCase{
            "NegativeSegmentSizeReadsAs16", DataRun(0, 5, 8), -7, {{0, 16}, {16, 16}, {32, 8}}},
        TReadCase{"LowerCaseDigitsAndTrailingOddCharacter",
                  {":0400100001abcdef84", ":00000001FF0"},
                  128,
                  {{0x10, 4}}},
        TReadCase{"NoLinesGiveNoSegments", {}, 128, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A package may cut its image into a segment per byte; the list must grow in
// steps that keep this linear (growing ten entries at a time took minutes
// here under the sanitizers).
TEST(IntelHexReadSize, ManyOneByteSegmentsStayFast) {
  std::vector<std::string> lines;
  // Four 64 KiB blocks, each opened by a linear address record, fully covered by 4096 records of
  // 16 bytes.
  for (std::uint16_t block = 0; block < 4; ++block) {
    lines.push_back(
        Record(IntelHex::kRecordExtendedLinear, 0, {0x00, static_cast<std::uint8_t>(block)}));
    const auto run = DataRun(0, 4096, 16);
    lines.insert(lines.end(), run.begin(), run.end());
  }
  TSegmentList list;
  const auto start = std::chrono::steady_clock::now();
  // Segment size 1 makes one segment per byte.
  ASSERT_EQ(Read(lines, 1, list), shared::kCodecOk);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(list.Count(), 4u * 65536u);
  // The last byte is 0xFFFF in block 3, at 0x30000 + 0xFFFF.
  EXPECT_EQ(list.Segments().back().Address, 0x3FFFFu);
  // A loose bound that catches growth much worse than linear, not small slowdowns.
  EXPECT_LT(seconds, 15.0);
}

// ---- Reading: failures ------------------------------------------------------

struct TReadFailure {
  const char* Name;
  std::vector<std::string> Lines;
  // The return code the read must give.
  std::int32_t Code;
};

class IntelHexReadFailure : public ::testing::TestWithParam<TReadFailure> {};

TEST_P(IntelHexReadFailure, GivesItsCodeAndNoSegments) {
  const TReadFailure& c = GetParam();
  TSegmentList list;
  // A segment left over from before must be gone after a failed read.
  list.Add(0x1234, Pattern(4, 9));  // a stale list must not survive
  EXPECT_EQ(Read(c.Lines, 128, list), c.Code);
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(static_cast<const void*>(list.Record().Segments),
            nullptr);  // packed field: compare a copy
}

// A valid 4-byte data record at 0x10, placed around bad lines so a failure cannot come only from
// the first line.
const std::string kGood = Record(0, 0x10, {1, 2, 3, 4});

// Expected codes: a missing colon, a non-hex digit, a length that disagrees with the line, and a
// line shorter than the fixed bytes give a format error. An empty line gives the general error. A
// bad checksum gives the checksum error unless a later line fails to convert or states the wrong
// length. Extended address records must carry exactly two bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntelHexReadFailure,
    ::testing::Values(
        TReadFailure{"NoColon", {kGood, "0400100001020304E2"}, shared::kCodecFormatError},
        TReadFailure{"NotHexadecimal", {":04001000010G0304E2"}, shared::kCodecFormatError},
        TReadFailure{"EmptyLine", {kGood, "", kGood}, shared::kCodecError},
        TReadFailure{"Checksum", {kGood, ":0400100001020304E3"}, shared::kCodecChecksumError},
        TReadFailure{"LengthClaimsMoreThanTheLineHolds",
                     {":10001000010203040000"},
                     shared::kCodecFormatError},
        TReadFailure{
            "LengthClaimsLessThanTheLineHolds", {":0200100001020304E2"}, shared::kCodecFormatError},
        TReadFailure{"ShorterThanTheFixedBytes", {":00000100"}, shared::kCodecFormatError},
        TReadFailure{"LyingLengthAfterAnEarlierChecksumError",
                     {":0400100001020304E3", ":0500100001020304E2"},
                     shared::kCodecFormatError},
        TReadFailure{"OnlyAColon", {":"}, shared::kCodecFormatError},
        TReadFailure{
            "ExtendedAddressWithOneByte", {Record(4, 0, {0x01})}, shared::kCodecFormatError},
        TReadFailure{"ExtendedAddressWithThreeBytes",
                     {Record(2, 0, {0x01, 0, 0})},
                     shared::kCodecFormatError},
        // Lines are all converted before any record is checked.
        TReadFailure{"LineErrorBeforeEarlierChecksumError",
                     {":0400100001020304E3", ":0400100001020304XX"},
                     shared::kCodecFormatError}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Writing ----------------------------------------------------------------

std::vector<std::string> Write(test::TOwnedSegments& segments, std::int32_t recordSize,
                               IntelHex::TAddressMode mode = IntelHex::kAddressModeSegmented) {
  std::vector<std::string> lines;
  // Segmented mode is the default, and every write here must succeed.
  EXPECT_EQ(IntelHex::WriteSegments(lines, recordSize, mode, segments.List()), shared::kCodecOk);
  return lines;
}

TEST(IntelHexWrite, SplitsAtThe128KiBBoundaryWithSegmentRecords) {
  test::TOwnedSegments segments;
  const auto bytes = Pattern(16, 0x40);
  // Sixteen bytes at 0x1FFF8 straddle 0x20000. The first eight go out under a type-2 value of
  // 0x1000 at offset 0xFFF8, the last eight under 0x2000 at offset 0.
  segments.Add(0x20000 - 8, bytes);
  const std::vector<std::uint8_t> low(bytes.begin(), bytes.begin() + 8);
  const std::vector<std::uint8_t> high(bytes.begin() + 8, bytes.end());
  EXPECT_EQ(
      Write(segments, 128),
      (std::vector<std::string>{Record(2, 0, {0x10, 0x00}), Record(0, 0xFFF8, low),
                                Record(2, 0, {0x20, 0x00}), Record(0, 0, high), ":00000001FF"}));
}

TEST(IntelHexWrite, UsesLinearRecordsFrom1MiBOrInLinearMode) {
  test::TOwnedSegments high;
  high.Add(0x100000, {0xAA});
  // At 0x100000, even segmented mode opens with a type-4 record of 0x0010.
  EXPECT_EQ(Write(high, 16).front(), Record(4, 0, {0x00, 0x10}));
  EXPECT_EQ(Write(high, 16).front(), ":020000040010EA");

  test::TOwnedSegments low;
  // In linear mode, 0x30010 is written as base 0x0003 and offset 0x10.
  low.Add(0x30010, {0xAA});
  EXPECT_EQ(Write(low, 16, IntelHex::kAddressModeLinear),
            (std::vector<std::string>{Record(4, 0, {0x00, 0x03}), Record(0, 0x10, {0xAA}),
                                      ":00000001FF"}));
}

TEST(IntelHexWrite, ClampsTheRecordSize) {
  struct TCase {
    std::int32_t RecordSize;
    std::size_t Expected;
  };
  // 300 is clamped to 128, and 0 and -3 are raised to 1.
  for (const TCase c : {TCase{300, 128}, TCase{0, 1}, TCase{-3, 1}, TCase{16, 16}}) {
    test::TOwnedSegments segments;
    segments.Add(0, Pattern(260, 1));
    const auto lines = Write(segments, c.RecordSize);
    std::size_t records = 0;
    for (const std::string& line : lines) {
      std::vector<std::uint8_t> bytes;
      ASSERT_TRUE(IntelHex::ReadHexPairs(line, bytes));
      // Only data records are counted; address and end-of-file records are skipped.
      if (bytes[3] != 0) continue;
      ++records;
      EXPECT_LE(bytes[0], c.Expected) << c.RecordSize;
    }
    // Ceiling division: 260 bytes give 3 records at 128, 17 at 16, and 260 at 1.
    EXPECT_EQ(records, (260 + c.Expected - 1) / c.Expected) << c.RecordSize;
  }
}

TEST(IntelHexWrite, GapInOne64KiBBlockStartsARecordWithoutAnAddressRecord) {
  test::TOwnedSegments segments;
  segments.Add(0x100, {1, 2});
  // An empty segment writes no record.
  segments.Add(0x110, {});  // gives nothing
  segments.Add(0x200, {3});
  // One address record at the start covers both data records, because 0x200 lies in the same 64
  // KiB block as 0x100.
  EXPECT_EQ(Write(segments, 128),
            (std::vector<std::string>{Record(2, 0, {0, 0}), Record(0, 0x100, {1, 2}),
                                      Record(0, 0x200, {3}), ":00000001FF"}));
}

TEST(IntelHexWrite, EmptyListGives2AndNoLines) {
  std::vector<std::string> lines{"kept"};
  // A zero count with a null pointer, a zero count with a pointer, and a non-zero count with a
  // null pointer are each rejected.
  EXPECT_EQ(IntelHex::WriteSegments(lines, 16, IntelHex::kAddressModeSegmented,
                                    shared::TAppSegments{0, nullptr}),
            shared::kCodecError);
  shared::TAppSegment one{0, 1, 0, nullptr};
  EXPECT_EQ(IntelHex::WriteSegments(lines, 16, IntelHex::kAddressModeSegmented,
                                    shared::TAppSegments{0, &one}),
            shared::kCodecError);
  EXPECT_EQ(IntelHex::WriteSegments(lines, 16, IntelHex::kAddressModeSegmented,
                                    shared::TAppSegments{3, nullptr}),
            shared::kCodecError);
  // A rejected list leaves the caller's lines as they were.
  EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}

TEST(IntelHexWrite, RefusesSegmentsItCannotWrite) {
  std::vector<std::string> lines;
  // The segment has a length but no data.
  shared::TAppSegment noData{0x10, 4, 0, nullptr};
  EXPECT_THROW(static_cast<void>(IntelHex::WriteSegments(lines, 16, IntelHex::kAddressModeSegmented,
                                                         shared::TAppSegments{1, &noData})),
               shared::InvalidArgument);
  std::uint8_t bytes[4] = {};
  // 0xFFFFFFFE plus 4 ends past 2^32.
  shared::TAppSegment pastTop{0xFFFFFFFE, 4, 0, bytes};
  EXPECT_THROW(static_cast<void>(IntelHex::WriteSegments(lines, 16, IntelHex::kAddressModeSegmented,
                                                         shared::TAppSegments{1, &pastTop})),
               shared::InvalidArgument);
  EXPECT_TRUE(lines.empty());
}

// ---- Writing then reading ---------------------------------------------------

TEST(IntelHexRoundTrip, GivesBackEveryByteCutBySegmentSize) {
  // A fixed seed makes every round repeatable.
  std::mt19937 random(20240611);
  // Bases near 64 KiB edges, 1 MiB, 2 GiB and the top of the 32-bit space.
  const std::uint32_t bases[] = {0x0,          0xFF80,     0x1FFF0,    0xFFFF0,
                                 0x100000 - 5, 0x7FFFFFF0, 0x80000000, 0xFFFFFF00};
  for (int round = 0; round < 40; ++round) {
    test::TOwnedSegments segments;
    const int count = 1 + static_cast<int>(random() % 5);
    // Ascending, non-overlapping segments around the interesting bases.
    std::uint64_t at = bases[random() % std::size(bases)];
    for (int i = 0; i < count && at < 0x100000000ull; ++i) {
      const std::size_t length = random() % 300;
      // Room clamps each segment so it ends at 2^32 at most, and the loop stops once that point is
      // reached.
      const std::uint64_t room = 0x100000000ull - at;
      const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, room));
      segments.Add(static_cast<std::uint32_t>(at),
                   Pattern(take, static_cast<std::uint8_t>(random())));
      // The gap is either zero, which makes neighbouring segments adjacent, or up to 2 × 69999
      // bytes, which can cross 64 KiB blocks.
      at += take + random() % 3 * (random() % 70000);
    }
    // Record sizes 0 to 139 exercise clamping at both ends.
    const std::int32_t recordSize = static_cast<std::int32_t>(random() % 140);
    // Segment sizes from -10 to 189 include zero and negative values, which read as 16.
    const std::int32_t segmentSize = static_cast<std::int32_t>(random() % 200) - 10;
    const std::vector<std::string> lines = Write(segments, recordSize);

    TSegmentList list;
    ASSERT_EQ(Read(lines, segmentSize, list), shared::kCodecOk);
    EXPECT_EQ(test::BytesOf(list.Record()), test::BytesOf(segments.List())) << "round " << round;
    // The cuts must match what test::ExpectedCuts gives for the same segments and segment size.
    EXPECT_EQ(test::CutsOf(list.Record()), test::ExpectedCuts(segments.List(), segmentSize))
        << "round " << round;
  }
}

}  // namespace
}  // namespace surpio::codec
