// Damaged packages, made at random from a fixed seed: every result is one of
// the codec's codes, a cut file never decodes, and nothing crashes or leaks
// (the tests run under ASan and UBSan).

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "shared/plugin/plugin_interface.h"
#include "tests/plugins/appcodeckq_kqf/codec_test_support.h"

namespace surpio::codec {
namespace {

// Only these four values count as a decode result; any other number returned by DecodeImage fails
// the calling assertion.
bool IsDecodeCode(std::int32_t code) {
  return code == shared::kCodecOk || code == shared::kCodecError ||
         code == shared::kCodecFormatError || code == shared::kCodecChecksumError;
}

// Each decoded segment must be non-empty, point at data and keep Reserved at 0; a failed ASSERT
// here leaves only this helper, so the caller keeps running after the failure is recorded.
void ExpectWellFormed(const TSegmentList& list) {
  for (const shared::TAppSegment& s : list.Segments()) {
    ASSERT_GE(s.Length, 1u);
    ASSERT_NE(static_cast<const void*>(s.Data), nullptr);
    ASSERT_EQ(s.Reserved, 0u);
    // Touch every byte so ASan sees a bad block.
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < s.Length; ++i) sum += s.Data[i];
    static_cast<void>(sum);
  }
}

// Encodes a 200-byte and a 90-byte segment with segment size 32 and firmware code KQ200, and
// leaves those values in settings so each test decodes with the settings it encoded with.
std::vector<std::uint8_t> SampleImage(TSettings& settings) {
  test::TOwnedSegments segments;
  segments.Add(0xFFC0, test::Pattern(200, 1));
  segments.Add(0x80000000, test::Pattern(90, 2));
  settings.segment_size = 32;
  settings.expected_firmware_code = "KQ200";
  std::vector<std::uint8_t> image;
  EXPECT_EQ(FirmwarePackage::EncodeImage(settings, segments.List(), image), shared::kCodecOk);
  return image;
}

TEST(PackageFuzz, CutFilesNeverDecode) {
  TSettings settings;
  const auto image = SampleImage(settings);
  std::mt19937 random(7);
  for (int round = 0; round < 600; ++round) {
    // The length runs from 0 to one byte short of the image, so the complete image is never tried
    // and a draw of 0 gives an empty input.
    const std::size_t length = random() % image.size();
    const std::vector<std::uint8_t> cut(image.begin(),
                                        image.begin() + static_cast<std::ptrdiff_t>(length));
    TSegmentList list;
    const std::int32_t code = FirmwarePackage::DecodeImage(cut, settings, list);
    ASSERT_TRUE(IsDecodeCode(code)) << length;
    ASSERT_NE(code, shared::kCodecOk) << length;
    // A failed decode must leave the list empty rather than holding the segments read so far.
    ASSERT_TRUE(list.Empty());
  }
}

TEST(PackageFuzz, FlippedBitsGiveACode) {
  TSettings settings;
  const auto image = SampleImage(settings);
  std::mt19937 random(11);
  for (int round = 0; round < 1500; ++round) {
    auto damaged = image;
    // One to four flips per round; two flips of the same bit cancel, so a round may still decode
    // as kCodecOk, which the check below allows.
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f)
      damaged[random() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
    TSegmentList list;
    const std::int32_t code = FirmwarePackage::DecodeImage(damaged, settings, list);
    ASSERT_TRUE(IsDecodeCode(code)) << round;
    if (code == shared::kCodecOk) {
      ExpectWellFormed(list);
    } else {
      ASSERT_TRUE(list.Empty());
    }
  }
}

// Damage inside the packed text reaches the line and record parsers.
TEST(PackageFuzz, DamagedTextGivesACode) {
  TSettings settings;
  // The edits work on the unpacked text so they land in the line and record syntax; BuildPackage
  // then wraps the result again behind the expected header.
  const std::string text = test::UnpackedText(SampleImage(settings));
  const std::string header = FirmwarePackage::HeaderText(settings.expected_firmware_code);
  // Hex digits, colon and line ends keep edits looking like records, while space, x and Z give
  // characters no record may hold.
  const std::string alphabet = "0123456789ABCDEFabcdef:\r\n xZ";
  std::mt19937 random(13);
  std::map<std::int32_t, int> seen;
  for (int round = 0; round < 600; ++round) {
    std::string damaged = text;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits && !damaged.empty(); ++e) {
      const std::size_t at = random() % damaged.size();
      // Four kinds of edit: replace one character, erase 1 to 40 characters, insert one character,
      // or copy up to 59 characters starting at at into place.
      switch (random() % 4) {
        case 0:
          damaged[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          damaged.erase(at, 1 + random() % 40);
          break;
        case 2:
          damaged.insert(at, 1, alphabet[random() % alphabet.size()]);
          break;
        default:
          damaged.insert(at, damaged.substr(at, random() % 60));
          break;
      }
    }
    test::TPackageParts parts;
    parts.Header = header;
    // Erasing can empty the text, which also ends the edits early; it is then replaced by a single
    // line end.
    parts.RawText = damaged.empty() ? std::string("\n") : damaged;
    TSegmentList list;
    const std::int32_t code =
        FirmwarePackage::DecodeImage(test::BuildPackage(parts), settings, list);
    ASSERT_TRUE(IsDecodeCode(code)) << round;
    ++seen[code];
    if (code == shared::kCodecOk) {
      ExpectWellFormed(list);
    } else {
      ASSERT_TRUE(list.Empty());
    }
  }
  // The damage reached every stage: header copy, lines, records.
  EXPECT_GT(seen[shared::kCodecOk], 0);
  EXPECT_GT(seen[shared::kCodecError], 0);
  EXPECT_GT(seen[shared::kCodecFormatError], 0);
  EXPECT_GT(seen[shared::kCodecChecksumError], 0);
}

}  // namespace
}  // namespace surpio::codec
