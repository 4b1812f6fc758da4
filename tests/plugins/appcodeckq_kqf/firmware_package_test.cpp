#include "plugins/appcodeckq_kqf/firmware_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plugins/appcodeckq_kqf/byte_transform.h"
#include "plugins/appcodeckq_kqf/codec.h"
#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "shared/pack/pack.h"
#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

using test::Pattern;
using test::Record;
using test::TPackageParts;

// Three colon-separated fields, kind word, firmware code and third field, which the header cases
// below vary one at a time.
const std::string kHeader = "FWKQ:KQ200:.HEX";
const std::vector<std::uint8_t> kData = Pattern(16, 1);
// A type 2 record with a zero base, the 16 bytes of kData at offset 0x100, and the end record; the
// three texts differ only in line ends, and kHexCr has none after its last line.
const std::string kHexLf =
    test::Cat({Record(2, 0, {0, 0}), "\n", Record(0, 0x100, kData), "\n:00000001FF\n"});
const std::string kHexCrLf =
    test::Cat({Record(2, 0, {0, 0}), "\r\n", Record(0, 0x100, kData), "\r\n:00000001FF\r\n"});
const std::string kHexCr =
    test::Cat({Record(2, 0, {0, 0}), "\r", Record(0, 0x100, kData), "\r:00000001FF"});

// The segment size is 128 unless given; an empty code is how the cases below accept any code in
// the package.
TSettings SettingsWith(std::string code, std::int32_t segmentSize = 128) {
  TSettings settings;
  settings.segment_size = segmentSize;
  settings.expected_firmware_code = std::move(code);
  return settings;
}

std::string Line1Of(std::string_view header, bool upper = false) {
  std::string transformed;
  for (const char c : header)
    transformed.push_back(static_cast<char>(TransformByte(static_cast<std::uint8_t>(c))));
  return test::Cat({":", test::HexOf(transformed, upper)});
}

// ---- Decoding hand-made packages --------------------------------------------

struct TDecodeCase {
  const char* Name;
  TPackageParts Parts;
  // ExpectedCode goes into the settings, and Code is the return DecodeImage must give.
  std::string ExpectedCode;
  std::int32_t Code;
};

class PackageDecode : public ::testing::TestWithParam<TDecodeCase> {};

TEST_P(PackageDecode, GivesItsCode) {
  const TDecodeCase& c = GetParam();
  TSegmentList list;
  const auto image = test::BuildPackage(c.Parts);
  ASSERT_EQ(FirmwarePackage::DecodeImage(image, SettingsWith(c.ExpectedCode), list), c.Code);
  if (c.Code == shared::kCodecOk) {
    test::TByteMap expected;
    // Only texts that hold the data record of kData (16 bytes, offset 0x0100, type 00) put bytes
    // in the list; OnlyLine1 succeeds with an empty map.
    if (test::PackageText(c.Parts).find(":10010000") != std::string::npos) {
      for (std::size_t i = 0; i < kData.size(); ++i) expected.emplace(0x100 + i, kData[i]);
    }
    EXPECT_EQ(test::BytesOf(list.Record()), expected);
  } else {
    // A failed decode must leave the list empty, not half filled.
    EXPECT_TRUE(list.Empty());
  }
}

TPackageParts Parts(std::string header, std::string line1Header, std::string hex = kHexLf,
                    bool upper = false) {
  return TPackageParts{std::move(header), std::move(line1Header), upper, std::move(hex), {}};
}

// The whole text is given, so Line1Header and HexText go unused; only the file header is set apart
// from it.
TPackageParts RawParts(std::string header, std::string text) {
  return TPackageParts{std::move(header), {}, false, {}, std::move(text)};
}

INSTANTIATE_TEST_SUITE_P(
    Header, PackageDecode,
    ::testing::Values(
        TDecodeCase{"SameCode", Parts(kHeader, kHeader), "KQ200", shared::kCodecOk},
        TDecodeCase{"OtherCode", Parts(kHeader, kHeader), "KQ100", shared::kCodecFormatError},
        TDecodeCase{"CodeInOtherCase", Parts(kHeader, kHeader), "kq200", shared::kCodecFormatError},
        TDecodeCase{"EmptyExpectedCodeAcceptsAny", Parts(kHeader, kHeader), "", shared::kCodecOk},
        TDecodeCase{"OneColonHeader", Parts("FWKQ:KQ200", "FWKQ:KQ200"), "KQ200", shared::kCodecOk},
        TDecodeCase{"EmptyThirdField", Parts("FWKQ:KQ200:", "FWKQ:KQ200:"), "KQ200",
                    shared::kCodecOk},
        TDecodeCase{"NoColonHasAnEmptyCode", Parts("FWKQ", "FWKQ"), "", shared::kCodecOk},
        TDecodeCase{"NoColonFailsAnExpectedCode", Parts("FWKQ", "FWKQ"), "KQ200",
                    shared::kCodecFormatError},
        TDecodeCase{"KindWordInOtherCase", Parts("fwkQ:KQ200:.HEX", "fwkQ:KQ200:.HEX"), "",
                    shared::kCodecFormatError},
        TDecodeCase{"OtherThirdField", Parts("FWKQ:KQ200:.BIN", "FWKQ:KQ200:.BIN"), "",
                    shared::kCodecFormatError},
        TDecodeCase{"ThirdFieldInOtherCase", Parts("FWKQ:KQ200:.hex", kHeader), "",
                    shared::kCodecFormatError},
        TDecodeCase{"EmptyHeader", Parts("", kHeader), "", shared::kCodecFormatError}),
    [](const auto& info) { return std::string(info.param.Name); });

INSTANTIATE_TEST_SUITE_P(
    Line1, PackageDecode,
    ::testing::Values(
        TDecodeCase{"UpperCaseDigits", Parts(kHeader, kHeader, kHexLf, true), "KQ200",
                    shared::kCodecOk},
        TDecodeCase{"OtherKindWord", Parts(kHeader, "FWKX:KQ200:.HEX"), "",
                    shared::kCodecFormatError},
        TDecodeCase{"OtherCode", Parts(kHeader, "FWKQ:KQ300:.HEX"), "KQ200",
                    shared::kCodecFormatError},
        TDecodeCase{"OtherCodeWithoutExpectedCode", Parts(kHeader, "FWKQ:KQ300:.HEX"), "",
                    shared::kCodecOk},
        TDecodeCase{"ThirdFieldNotExamined", Parts(kHeader, "FWKQ:KQ200:.BIN"), "KQ200",
                    shared::kCodecOk},
        TDecodeCase{"NotHexadecimal",
                    RawParts(kHeader, test::Cat({Line1Of(kHeader), "zz\r\n", kHexLf})), "",
                    shared::kCodecFormatError},
        TDecodeCase{"TrailingOddDigitIgnored",
                    RawParts(kHeader, test::Cat({Line1Of(kHeader), "7\r\n", kHexLf})), "KQ200",
                    shared::kCodecOk},
        TDecodeCase{"FirstCharacterNotExamined",
                    RawParts(kHeader, test::Cat({"#", Line1Of(kHeader).substr(1), "\r\n", kHexLf})),
                    "KQ200", shared::kCodecOk},
        TDecodeCase{"Missing", RawParts(kHeader, "\n"), "", shared::kCodecFormatError}),
    [](const auto& info) { return std::string(info.param.Name); });

// A trailing single character of line 1 or of a HEX record line is never
// examined, hexadecimal or not; the package reads as without it.
struct TTrailerCase {
  const char* Name;
  std::string Line1Trailer;
  std::string RecordTrailer;
};

// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
void PrintTo(const TTrailerCase& c, std::ostream* os) { *os << c.Name; }

class PackageTrailer : public ::testing::TestWithParam<TTrailerCase> {};

TEST_P(PackageTrailer, IsIgnoredWhateverItIs) {
  const TTrailerCase& c = GetParam();
  const std::string hex =
      test::Cat({Record(2, 0, {0, 0}), "\n", Record(0, 0x100, kData), c.RecordTrailer,
                 "\n:00000001FF\n"});
  test::TByteMap expected;
  for (std::size_t i = 0; i < kData.size(); ++i) expected.emplace(0x100 + i, kData[i]);
  // The 16 bytes at 0x100 fit in one segment of 128.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cuts = {{0x100, 16}};

  TSegmentList read;
  ASSERT_EQ(IntelHex::ReadSegments(hex, 128, read), shared::kCodecOk);
  EXPECT_EQ(test::CutsOf(read.Record()), cuts);
  EXPECT_EQ(test::BytesOf(read.Record()), expected);

  test::TTempFolder folder;
  const std::string file = folder.File("fw.kqf");
  {
    const auto image = test::BuildPackage(
        RawParts(kHeader, test::Cat({Line1Of(kHeader), c.Line1Trailer, "\r\n", hex})));
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
  }
  TCodec codec(SettingsWith("KQ200"));
  shared::TAppSegments decoded{0, nullptr};
  ASSERT_EQ(codec.Decode(file, decoded), shared::kCodecOk);
  EXPECT_EQ(test::CutsOf(decoded), cuts);
  EXPECT_EQ(test::BytesOf(decoded), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Trailer, PackageTrailer,
    ::testing::Values(TTrailerCase{"Line1Hex", "7", ""}, TTrailerCase{"Line1NotHex", "z", ""},
                      TTrailerCase{"RecordHex", "", "F"}, TTrailerCase{"RecordNotHex", "", "z"},
                      TTrailerCase{"BothNotHex", "#", "z"}),
    [](const auto& info) { return std::string(info.param.Name); });

// In :0400100001020304E3 the bytes 04+00+10+00+01+02+03+04 sum to 0x1E, so the right checksum is
// 0x100 - 0x1E = 0xE2. E3 gives the checksum error, while the same record with E2 but no colon
// gives the format error. An empty line gives the general error, unlike the other failures, and CR
// LF or bare CR line ends read like LF.
INSTANTIATE_TEST_SUITE_P(
    Text, PackageDecode,
    ::testing::Values(
        TDecodeCase{"CrLfLines", Parts(kHeader, kHeader, kHexCrLf), "", shared::kCodecOk},
        TDecodeCase{"CrLines", Parts(kHeader, kHeader, kHexCr), "", shared::kCodecOk},
        TDecodeCase{"OnlyLine1", Parts(kHeader, kHeader, ""), "", shared::kCodecOk},
        TDecodeCase{"HexChecksum", Parts(kHeader, kHeader, ":0400100001020304E3\n"), "",
                    shared::kCodecChecksumError},
        TDecodeCase{"HexLineWithoutColon", Parts(kHeader, kHeader, "0400100001020304E2\n"), "",
                    shared::kCodecFormatError},
        TDecodeCase{"EmptyLineInHex",
                    Parts(kHeader, kHeader, Record(0, 0, {1}) + "\n\n:00000001FF\n"), "",
                    shared::kCodecError}),
    [](const auto& info) { return std::string(info.param.Name); });

// The text is read as it is unpacked, in pieces of 64 KiB: lines that run
// across pieces, and results that a later line decides, come out as they do
// for the whole text at once.
const std::string kLongTail(70000, 'x');
// One-byte runs at one address: the last record closes one run too many.
const std::string kBudgetBreaker = [] {
  std::string text;
  // Each record repeats address 0, so none can continue the run before it and every line opens a
  // new one-byte run.
  for (std::size_t i = 0; i < IntelHex::kFreeRuns + 2; ++i) text += Record(0, 0, {1}) + "\n";
  return text;
}();

// kLongTail's 70000 bytes outrun one 64 KiB piece, and the non-hex pair sits past 140000 digits,
// two pieces in. The last four cases show a later line deciding the result. After a checksum
// error, a line with no colon gives the format error and an empty line the general error. After
// the run budget is overrun, an empty line again gives the general error and a bad checksum the
// format error.
INSTANTIATE_TEST_SUITE_P(
    ReadAsUnpacked, PackageDecode,
    ::testing::Values(
        TDecodeCase{"LongThirdFieldInLine1", Parts(kHeader, kHeader + kLongTail), "KQ200",
                    shared::kCodecOk},
        TDecodeCase{"LongCodeInLine1", Parts(kHeader, "FWKQ:KQ200" + kLongTail), "KQ200",
                    shared::kCodecFormatError},
        TDecodeCase{"LongCodeWithoutExpectedCode", Parts(kHeader, "FWKQ:KQ200" + kLongTail), "",
                    shared::kCodecOk},
        TDecodeCase{"NotHexadecimalFarIntoLine1",
                    RawParts(kHeader, test::Cat({Line1Of(kHeader), std::string(140000, '0'),
                                                 "0z\r\n", kHexLf})),
                    "", shared::kCodecFormatError},
        TDecodeCase{"LongLineInHex", Parts(kHeader, kHeader, ":" + std::string(600, '0') + "\n"),
                    "", shared::kCodecFormatError},
        TDecodeCase{"ChecksumThenNoColon",
                    Parts(kHeader, kHeader, ":0400100001020304E3\n0400100001020304E2\n"), "",
                    shared::kCodecFormatError},
        TDecodeCase{"ChecksumThenEmptyLine",
                    Parts(kHeader, kHeader, ":0400100001020304E3\n\n:00000001FF\n"), "",
                    shared::kCodecError},
        TDecodeCase{"BudgetThenEmptyLine", Parts(kHeader, kHeader, kBudgetBreaker + "\n"), "",
                    shared::kCodecError},
        TDecodeCase{"BudgetThenChecksum",
                    Parts(kHeader, kHeader, kBudgetBreaker + ":0400100001020304E3\n"), "",
                    shared::kCodecFormatError}),
    [](const auto& info) { return std::string(info.param.Name); });

// The 6000 records of 16 bytes from 0x20000 fill 96000 bytes up to 0x376FF. Each line is 43
// characters plus CR LF, 45 bytes, so the text spans several 64 KiB pieces.
TEST(PackageDecodeImage, RecordsAcrossPiecesOfTheUnpackedText) {
  // 6000 records with CR LF, some 260 KiB of text.
  std::string hex;
  test::TByteMap expected;
  for (std::uint32_t r = 0; r < 6000; ++r) {
    const std::uint32_t address = 0x20000 + r * 16;
    // True only at 0x20000 and 0x30000 (r = 0 and 4096), where a type 4 record gives the upper 16
    // bits ahead of the 16-bit offset of the data records.
    if (address % 0x10000 == 0) {
      hex += Record(4, 0, {0, static_cast<std::uint8_t>(address >> 16)}) + "\r\n";
    }
    const auto data = Pattern(16, static_cast<std::uint8_t>(r));
    hex += Record(0, static_cast<std::uint16_t>(address), data) + "\r\n";
    for (std::size_t i = 0; i < data.size(); ++i) expected.emplace(address + i, data[i]);
  }
  TSegmentList list;
  ASSERT_EQ(FirmwarePackage::DecodeImage(test::BuildPackage(Parts(kHeader, kHeader, hex)),
                                         SettingsWith("KQ200", 100), list),
            shared::kCodecOk);
  EXPECT_EQ(test::BytesOf(list.Record()), expected);
  // 65536 / 100 gives 655 full segments and one of 36; 30464 / 100 gives 304 and one of 64.
  EXPECT_EQ(list.Count(), 656u + 305u);  // runs of 65536 and 30464 bytes, 100 a segment
}

// ---- Damaged file images ----------------------------------------------------

std::vector<std::uint8_t> GoodImage() { return test::BuildPackage(Parts(kHeader, kHeader)); }

// Each image is cut or altered in a different place, from an empty file to a block that is not
// LZMA at all; every one must give kCodecFormatError and leave the list empty.
TEST(PackageDecodeImage, DamagedFilesGive5) {
  const std::vector<std::uint8_t> good = GoodImage();
  const TSettings settings = SettingsWith("");

  std::vector<std::vector<std::uint8_t>> damaged;
  damaged.push_back({});                   // empty file
  damaged.push_back({TransformByte(40)});  // header announced, nothing there
  damaged.push_back(
      std::vector<std::uint8_t>(good.begin(), good.begin() + 10));  // inside the header
  damaged.push_back(
      std::vector<std::uint8_t>(good.begin(), good.begin() + 1 + kHeader.size()));  // no block
  damaged.push_back(std::vector<std::uint8_t>(good.begin(), good.end() - 3));  // block cut short
  {
    auto image = good;  // header length byte one too long: the header then ends in the block
    image[0] = TransformByte(static_cast<std::uint8_t>(kHeader.size() + 1));
    damaged.push_back(image);
  }
  {
    auto image = test::ImageOf(kHeader, Pattern(200, 3));  // no LZMA block at all
    damaged.push_back(image);
  }
  // The index streamed on failure names which damaged image got through.
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    TSegmentList list;
    EXPECT_EQ(FirmwarePackage::DecodeImage(damaged[i], settings, list), shared::kCodecFormatError)
        << i;
    EXPECT_TRUE(list.Empty());
  }
}

// The unpacked size in the block's header, patched (in stored form).
std::vector<std::uint8_t> WithAnnouncedSize(std::vector<std::uint8_t> image, std::uint64_t size) {
  // After the length byte and the header come QuickPack's 5 bytes of properties and dictionary
  // size, and then the 8-byte unpacked size, low byte first.
  const std::size_t at = 1 + kHeader.size() + 5;
  for (std::size_t i = 0; i < 8; ++i)
    image.at(at + i) = TransformByte(static_cast<std::uint8_t>(size >> (8 * i)));
  return image;
}

// Every announced size but the true length of the text is refused: far too large, one past
// kMaxPackageTextSize, 100 too many, the length of the first two lines only, and all bits set.
TEST(PackageDecodeImage, LyingUnpackedSizeGives5) {
  const std::string text = test::PackageText(Parts(kHeader, kHeader));
  const auto good = GoodImage();
  // The size of the text up to the end of its second line: a decoder that
  // trusted it would hand out fewer records without a word.
  const std::size_t shortSize = text.find('\n', text.find('\n') + 1) + 1;
  for (const std::uint64_t size :
       {std::uint64_t{1} << 40, std::uint64_t{FirmwarePackage::kMaxPackageTextSize} + 1,
        std::uint64_t{text.size() + 100}, std::uint64_t{shortSize}, std::uint64_t{~0ull}}) {
    TSegmentList list;
    EXPECT_EQ(FirmwarePackage::DecodeImage(WithAnnouncedSize(good, size), SettingsWith(""), list),
              shared::kCodecFormatError)
        << size;
  }
  TSegmentList list;
  EXPECT_EQ(
      FirmwarePackage::DecodeImage(WithAnnouncedSize(good, text.size()), SettingsWith(""), list),
      shared::kCodecOk);
}

TEST(PackageDecodeImage, BytesAfterThePackedStreamGive5) {
  auto image = GoodImage();
  // One extra stored byte after the end of the packed stream is enough to refuse the image.
  image.push_back(TransformByte(0));
  TSegmentList list;
  EXPECT_EQ(FirmwarePackage::DecodeImage(image, SettingsWith(""), list), shared::kCodecFormatError);
}

// ---- A package as written by this codec -------------------------------------

// Code "KQ200", segment size 16, 20 bytes (0xA0 + 11 i) at 0x0800FFF8. Packages
// in the field must keep decoding, so a change to the byte transformation, the
// header or the text layout fails here. Only the packed bytes may differ in a
// new package: the LZMA coder's output is not fixed.
const std::vector<std::uint8_t> kWrittenPackage = {
    0xA1, 0x6B, 0xE3, 0xC3, 0x13, 0x48, 0xC3, 0x13, 0x08, 0x18, 0x18, 0x48, 0xA8, 0xDB, 0x73,
    0x5B, 0x33, 0x99, 0x99, 0x95, 0x99, 0xAD, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99,
    0x31, 0xB1, 0xD5, 0x5F, 0x9B, 0x11, 0x7C, 0xA6, 0x5B, 0xE5, 0x5B, 0xAF, 0x53, 0xF8, 0xF9,
    0x1B, 0xD8, 0xB0, 0xC8, 0x73, 0x38, 0x2A, 0x1A, 0x82, 0x23, 0xC8, 0xD9, 0x3A, 0x3B, 0x2D,
    0xD1, 0x7C, 0x5B, 0x76, 0x7B, 0xCE, 0x20, 0x7A, 0x1D, 0xA1, 0x7F, 0x93, 0xC7, 0x95, 0x98,
    0x5C, 0x52, 0x35, 0x4D, 0x4F, 0x1D, 0xB8, 0x6A, 0xFF, 0xBA, 0x7E, 0xAD, 0x50, 0xED, 0x9C,
    0x86, 0x1C, 0x23, 0x2C, 0x85, 0x9E, 0xE4, 0x70, 0xB4, 0xA0, 0x5C, 0x2D, 0x9C, 0x63, 0x71,
    0x78, 0xC3, 0x5C, 0x9B, 0x82, 0x75, 0x00, 0x60, 0x02, 0x13, 0x0E, 0x53, 0x76, 0xB4, 0x22,
    0xAB, 0x64, 0xB0, 0xC4, 0x51, 0x87, 0x71, 0x84, 0xB5, 0xB9, 0x8A, 0x9D, 0xA6, 0xD8, 0x99};

// The values are 0xA0 + 11 i, and the sum passes 0xFF at i = 9 (0xA0 + 99 = 259), where it wraps
// to 0x03.
std::vector<std::uint8_t> WrittenPackageBytes() {
  std::vector<std::uint8_t> bytes(20);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(0xA0 + 11 * i);
  return bytes;
}

// The 20 bytes at 0x0800FFF8 put 8 below the 64 KiB boundary at 0x08010000 and 12 above it, both
// under the segment size 16, so exactly two segments come out, in address order.
TEST(PackageAsWritten, DecodesToItsSegments) {
  TSegmentList list;
  ASSERT_EQ(FirmwarePackage::DecodeImage(kWrittenPackage, SettingsWith("KQ200", 16), list),
            shared::kCodecOk);
  const auto bytes = WrittenPackageBytes();
  ASSERT_EQ(list.Count(), 2u);
  const shared::TAppSegment low = list.Segments()[0];
  const shared::TAppSegment high = list.Segments()[1];
  EXPECT_EQ(low.Address, 0x0800FFF8u);
  EXPECT_EQ(std::vector<std::uint8_t>(low.Data, low.Data + low.Length),
            std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8));
  EXPECT_EQ(high.Address, 0x08010000u);
  EXPECT_EQ(std::vector<std::uint8_t>(high.Data, high.Data + high.Length),
            std::vector<std::uint8_t>(bytes.begin() + 8, bytes.end()));
}

// The header bytes, stored but not packed, must match kWrittenPackage byte for byte; the texts are
// compared only after both images are unpacked, since the packed bytes may differ.
TEST(PackageAsWritten, EncodeWritesTheSameHeaderAndText) {
  test::TOwnedSegments segments;
  segments.Add(0x0800FFF8, WrittenPackageBytes());
  std::vector<std::uint8_t> image;
  ASSERT_EQ(FirmwarePackage::EncodeImage(SettingsWith("KQ200", 16), segments.List(), image),
            shared::kCodecOk);
  const std::size_t headerEnd = 1 + kHeader.size();
  ASSERT_GT(image.size(), headerEnd);
  EXPECT_EQ(
      std::vector<std::uint8_t>(image.begin(), image.begin() + headerEnd),
      std::vector<std::uint8_t>(kWrittenPackage.begin(), kWrittenPackage.begin() + headerEnd));
  EXPECT_EQ(test::UnpackedText(image), test::UnpackedText(kWrittenPackage));
}

// ---- Encoding ---------------------------------------------------------------

TEST(PackageEncode, WritesTheTextLayout) {
  test::TOwnedSegments segments;
  segments.Add(0x08000000, Pattern(20, 5));
  std::vector<std::uint8_t> image;
  ASSERT_EQ(FirmwarePackage::EncodeImage(SettingsWith("KQ200", 16), segments.List(), image),
            shared::kCodecOk);

  // A copy is untransformed to read the length byte and the header as plain text.
  auto plain = image;
  UntransformBytes(plain);
  ASSERT_EQ(plain[0], kHeader.size());
  EXPECT_EQ(std::string(plain.begin() + 1, plain.begin() + 1 + kHeader.size()), kHeader);

  const std::string text = test::UnpackedText(image);
  const auto data = Pattern(20, 5);
  const std::string expected =
      test::Cat({Line1Of(kHeader), "\r\n", Record(4, 0, {0x08, 0x00}), "\n",
                 Record(0, 0, std::vector<std::uint8_t>(data.begin(), data.begin() + 16)), "\n",
                 Record(0, 16, std::vector<std::uint8_t>(data.begin() + 16, data.end())), "\n",
                 ":00000001FF\n"});
  EXPECT_EQ(text, expected);
}

struct TRoundTripCase {
  const char* Name;
  std::vector<std::pair<std::uint32_t, std::size_t>> Segments;  // address, length
  std::int32_t SegmentSize;
};

class PackageRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

// Writes with Encode to a file and reads it back with Decode; each byte must return at its
// address, and the segments must split as ExpectedCuts predicts for the same segment size.
TEST_P(PackageRoundTrip, GivesBackEveryByteAtItsAddress) {
  const TRoundTripCase& c = GetParam();
  test::TOwnedSegments segments;
  // The seed grows by 37 for each segment, so neighbouring segments hold different bytes.
  std::uint8_t seed = 1;
  for (const auto& [address, length] : c.Segments)
    segments.Add(address, Pattern(length, seed += 37));
  const TSettings settings = SettingsWith("KQ200", c.SegmentSize);

  test::TTempFolder folder;
  const std::string file = folder.File("firmware.kqf");
  ASSERT_EQ(FirmwarePackage::Encode(file, settings, segments.List()), shared::kCodecOk);
  TSegmentList list;
  ASSERT_EQ(FirmwarePackage::Decode(file, settings, list), shared::kCodecOk);

  EXPECT_EQ(test::BytesOf(list.Record()), test::BytesOf(segments.List()));
  EXPECT_EQ(test::CutsOf(list.Record()), test::ExpectedCuts(segments.List(), c.SegmentSize));
  // Only the package itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// In Crosses64KiB, 0xFF00 + 0x300 splits into runs of 256 and 512 bytes, which 128 cuts into 2 and
// 4 segments. AboveTwoGiB ends at 0xFFFFFFFF, the last address a 32-bit field holds. For segment
// sizes 0 and -1, ExpectedCuts uses 16, so 70 bytes come back as 16, 16, 16, 16 and 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackageRoundTrip,
    ::testing::Values(
        TRoundTripCase{"Crosses64KiB", {{0xFF00, 0x300}}, 128},
        TRoundTripCase{"Crosses1MiB", {{0xFFF00, 0x200}}, 100},
        TRoundTripCase{"AboveTwoGiB", {{0x8000FFF0, 40}, {0x80020000, 500}, {0xFFFFFF00, 256}}, 64},
        TRoundTripCase{
            "UnsortedWithGaps", {{0x20000, 33}, {0x100, 7}, {0x90000000, 1000}, {0x1FFFF, 1}}, 300},
        TRoundTripCase{"SegmentSizeOne", {{0x7FFF, 3}, {0x80000000, 5}}, 1},
        TRoundTripCase{"SegmentSizeZero", {{0x0, 70}}, 0},
        TRoundTripCase{"SegmentSizeNegative", {{0x12345678, 70}}, -1},
        TRoundTripCase{"ManyRecords", {{0x08000000, 200000}}, 256}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PackageEncode, CodesThatDecodeCouldNotReadBackAreRefused) {
  test::TOwnedSegments segments;
  segments.Add(0x100, Pattern(8, 1));
  test::TTempFolder folder;
  const std::string file = folder.File("firmware.kqf");

  // HeaderText("") is the header around an empty code, so this code fills the header to exactly
  // kMaxHeaderLength, and that package still decodes.
  const std::string longest(
      FirmwarePackage::kMaxHeaderLength - FirmwarePackage::HeaderText("").size(), 'C');
  ASSERT_EQ(FirmwarePackage::Encode(file, SettingsWith(longest), segments.List()),
            shared::kCodecOk);
  TSegmentList list;
  EXPECT_EQ(FirmwarePackage::Decode(file, SettingsWith(longest), list), shared::kCodecOk);
  EXPECT_EQ(list.Count(), 1u);
  // Removed so that the refused cases below can show that no file appears.
  std::filesystem::remove(file);

  // One character past the longest code, or a colon that would add a field to the header, makes
  // Encode fail without creating the file.
  for (const std::string& code : {longest + "C", std::string("KQ:200"), std::string(":")}) {
    EXPECT_EQ(FirmwarePackage::Encode(file, SettingsWith(code), segments.List()),
              shared::kCodecError)
        << code;
    EXPECT_FALSE(std::filesystem::exists(file)) << code;
  }
}

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Three refused inputs, an empty list, a segment of length 4 with no data, and a code with a
// colon, must each leave the earlier file's text untouched and no other entry in the folder.
TEST(PackageEncode, FailureLeavesAnExistingFileAsItWas) {
  test::TTempFolder folder;
  const std::string file = folder.File("firmware.kqf");
  std::ofstream(file) << "previous package";

  EXPECT_EQ(FirmwarePackage::Encode(file, SettingsWith(""), shared::TAppSegments{0, nullptr}),
            shared::kCodecError);
  shared::TAppSegment noData{0, 4, 0, nullptr};
  EXPECT_EQ(FirmwarePackage::Encode(file, SettingsWith(""), shared::TAppSegments{1, &noData}),
            shared::kCodecError);
  test::TOwnedSegments segments;
  segments.Add(0, Pattern(4, 1));
  EXPECT_EQ(FirmwarePackage::Encode(file, SettingsWith("A:B"), segments.List()),
            shared::kCodecError);
  EXPECT_EQ(ReadAll(file), "previous package");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

  // A success replaces it.
  ASSERT_EQ(FirmwarePackage::Encode(file, SettingsWith(""), segments.List()), shared::kCodecOk);
  EXPECT_NE(ReadAll(file), "previous package");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A path into a missing folder, a path that names a folder, and an empty path all fail with the
// general error; the one entry left is the folder the test made.
TEST(PackageEncode, UnwritablePlacesGive2) {
  test::TOwnedSegments segments;
  segments.Add(0, Pattern(4, 1));
  test::TTempFolder folder;
  EXPECT_EQ(FirmwarePackage::Encode(folder.File("missing/firmware.kqf"), SettingsWith(""),
                                    segments.List()),
            shared::kCodecError);
  std::filesystem::create_directory(folder.File("taken"));
  EXPECT_EQ(FirmwarePackage::Encode(folder.File("taken"), SettingsWith(""), segments.List()),
            shared::kCodecError);
  EXPECT_EQ(FirmwarePackage::Encode("", SettingsWith(""), segments.List()), shared::kCodecError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// A missing file, one under a missing folder and an empty path all count as missing; a folder
// given as the file gives the general error, and an empty file the format error.
TEST(PackageDecode, FileProblems) {
  test::TTempFolder folder;
  TSegmentList list;
  EXPECT_EQ(FirmwarePackage::Decode(folder.File("none.kqf"), SettingsWith(""), list),
            shared::kCodecFileMissing);
  EXPECT_EQ(FirmwarePackage::Decode(folder.File("none/deeper.kqf"), SettingsWith(""), list),
            shared::kCodecFileMissing);
  EXPECT_EQ(FirmwarePackage::Decode("", SettingsWith(""), list), shared::kCodecFileMissing);
  EXPECT_EQ(FirmwarePackage::Decode(folder.Path().string(), SettingsWith(""), list),
            shared::kCodecError);
  const std::string empty = folder.File("empty.kqf");
  std::ofstream{empty};
  EXPECT_EQ(FirmwarePackage::Decode(empty, SettingsWith(""), list), shared::kCodecFormatError);
}

}  // namespace
}  // namespace surpio::codec
