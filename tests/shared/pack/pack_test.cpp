/*
 * Checks the pack entry points for every working method. Each input in the table must survive Pack
 * then Unpack, and redundant inputs must shrink below a quarter of their size. Placeholder
 * methods, unknown methods and oversized sources must be refused. The stream tests fix where each
 * method reads from and writes to a TMemoryStream: LZMA works from the current positions, zlib
 * writes at the destination position, and the byte coders take the whole source and replace the
 * destination. A failed unpack leaves the destination as it was, and a seeded fuzz pass expects
 * damaged data to give only bytes or a FormatError.
 */
#include "shared/pack/pack.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <span>
#include <tuple>

#include "shared/base/error.h"
#include "tests/shared/pack/test_bytes.h"

namespace surpio::shared {
namespace {

using test::TBytes;

// These methods can both Pack and Unpack; kPackPlaceholder stays out because Pack refuses it, as
// PlaceholderAndUnknownMethodsDoNothing shows.
constexpr int kWorkingMethods[] = {kPackLzma, kPackHashLz, kPackLzo, kPackZlib};

// Name becomes part of the generated test name and also picks which inputs must meet the size
// ratio in UnpacksToTheSource.
struct TInputCase {
  std::string_view Name;
  TBytes Bytes;
};

// Covers the edge sizes of zero and one byte, short text, incompressible random data and two
// highly redundant inputs; the generators are seeded, so every run packs the same bytes.
const TInputCase kInputs[] = {
    {"empty", {}},
    {"oneByte", {0x7E}},
    {"text", test::TextBytes("<surpio_tesk_settings><power>1500</power></surpio_tesk_settings>")},
    {"random", test::RandomBytes(20000, 1)},
    {"compressible", test::CompressibleBytes(200000)},
    {"zeros", TBytes(100000, 0)},
};

class PackRoundTrip : public ::testing::TestWithParam<std::tuple<int, TInputCase>> {};

TEST_P(PackRoundTrip, UnpacksToTheSource) {
  const auto& [method, input] = GetParam();
  const TBytes packed = Pack(input.Bytes, method);
  EXPECT_EQ(Unpack(packed, method), input.Bytes);
  // Method 2 keeps a run of one byte literal: its matches need a distance of 3.
  if (input.Name == "compressible" || (input.Name == "zeros" && method != kPackHashLz)) {
    // Only these inputs are held to a ratio; for the 200000 compressible bytes the packed form
    // must be under 50000 bytes.
    EXPECT_LT(packed.size(), input.Bytes.size() / 4);
  }
}

// The cross product of four methods and six inputs gives 24 cases.
INSTANTIATE_TEST_SUITE_P(AllMethods, PackRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kWorkingMethods),
                                            ::testing::ValuesIn(kInputs)),
                         [](const auto& info) {
                           // Names come out as method<number>_<input name>, because gtest
                           // parameter names may hold only letters, digits and underscores.
                           return "method" + std::to_string(std::get<0>(info.param)) + "_" +
                                  std::string(std::get<1>(info.param).Name);
                         });

// For the byte coders an empty source packs to the bare two-byte size header holding zero, the
// same bytes size_header_test expects for size 0, and those two bytes unpack to nothing.
TEST(Pack, EmptySourceOfTheByteCodersIsTheBareHeader) {
  EXPECT_EQ(Pack(TBytes{}, kPackHashLz), (TBytes{0x00, 0x00}));
  EXPECT_EQ(Pack(TBytes{}, kPackLzo), (TBytes{0x00, 0x00}));
  EXPECT_TRUE(Unpack(TBytes{0x00, 0x00}, kPackHashLz).empty());
  EXPECT_TRUE(Unpack(TBytes{0x00, 0x00}, kPackLzo).empty());
}

// kPackPlaceholder is an InvalidArgument for Pack but a FormatError for Unpack, even on valid LZMA
// output; 0, 6 and -1 throw InvalidArgument both ways.
TEST(Pack, PlaceholderAndUnknownMethodsDoNothing) {
  const TBytes source = test::TextBytes("firmware");
  EXPECT_THROW((void)Pack(source, kPackPlaceholder), InvalidArgument);
  EXPECT_THROW((void)Unpack(Pack(source, kPackLzma), kPackPlaceholder), FormatError);
  for (const int method : {0, 6, -1}) {
    EXPECT_THROW((void)Pack(source, method), InvalidArgument) << method;
    EXPECT_THROW((void)Unpack(source, method), InvalidArgument) << method;
  }

  // The stream forms report the same refusals as false instead of throwing, and the destination
  // keeps its earlier three bytes.
  TMemoryStream in(source);
  TMemoryStream out(TBytes{1, 2, 3});
  for (const int method : {kPackPlaceholder, 0, 6}) {
    EXPECT_FALSE(PackStream(in, out, method));
    EXPECT_FALSE(UnpackStream(in, out, method));
    EXPECT_EQ(out.Bytes(), (TBytes{1, 2, 3}));
  }
}

TEST(Pack, SourcesAboveTheLimitAreRefused) {
  // Refused by size before a byte is read, so the memory stays untouched.
  const std::size_t size = kMaxUnpackedSize + 1;
  // One byte over kMaxUnpackedSize is the smallest refused size; the buffer is left uninitialised
  // and never filled.
  const auto huge = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  for (const int method : kWorkingMethods) {
    EXPECT_THROW((void)Pack(std::span<const std::uint8_t>(huge.get(), size), method),
                 InvalidArgument)
        << method;
  }
}

// Starting the source at position 4 skips the "HDR!" prefix, and starting the destination at
// position 2 appends the output after 0xAA 0xBB.
TEST(PackStreams, LzmaPacksFromThePositionAndWritesAtThePosition) {
  const TBytes payload = test::TextBytes("packed debug information payload");
  TBytes withPrefix = test::TextBytes("HDR!");
  withPrefix.insert(withPrefix.end(), payload.begin(), payload.end());
  TMemoryStream source(withPrefix);
  source.SetPosition(4);
  TMemoryStream packed(TBytes{0xAA, 0xBB});
  packed.SetPosition(2);

  ASSERT_TRUE(PackStream(source, packed, kPackLzma));
  EXPECT_EQ(source.Position(), source.Size());
  EXPECT_EQ(packed.Bytes()[0], 0xAA);
  EXPECT_EQ(packed.Bytes()[2 + 5], payload.size());  // the header counts what was packed
  EXPECT_EQ(packed.Position(), packed.Size());

  packed.Write(TBytes{0x01, 0x02});  // trailing bytes stay where they are
  packed.SetPosition(2);
  TMemoryStream unpacked;
  ASSERT_TRUE(UnpackStream(packed, unpacked, kPackLzma));
  EXPECT_EQ(unpacked.Bytes(), payload);
  // Unpack consumes exactly the packed stream, so the position stops just before the two appended
  // bytes.
  EXPECT_EQ(packed.Position(), packed.Size() - 2);
}

// For these methods the source position is ignored and the 10000 old bytes of the destination are
// replaced, so the stream result equals Pack of the whole contents.
TEST(PackStreams, ByteCodersReplaceTheDestination) {
  const TBytes contents = test::CompressibleBytes(3000);
  for (const int method : {kPackHashLz, kPackLzo}) {
    TMemoryStream source(contents);
    source.SetPosition(source.Size());  // the whole memory counts, not the position
    TMemoryStream packed(TBytes(10000, 0xEE));
    ASSERT_TRUE(PackStream(source, packed, method)) << method;
    EXPECT_EQ(packed.Bytes(), Pack(contents, method));

    TMemoryStream unpacked(TBytes(5, 0xEE));
    ASSERT_TRUE(UnpackStream(packed, unpacked, method)) << method;
    EXPECT_EQ(unpacked.Bytes(), contents);
  }
}

// The unpacked bytes go after the 0x55 at position 1, so the result holds 3001 bytes with the
// source starting at offset 1.
TEST(PackStreams, ZlibWritesAtThePosition) {
  const TBytes contents = test::CompressibleBytes(3000);
  TMemoryStream source(contents);
  TMemoryStream packed;
  ASSERT_TRUE(PackStream(source, packed, kPackZlib));
  packed.SetPosition(0);
  TMemoryStream unpacked(TBytes{0x55});
  unpacked.SetPosition(1);
  ASSERT_TRUE(UnpackStream(packed, unpacked, kPackZlib));
  ASSERT_EQ(unpacked.Size(), contents.size() + 1);
  EXPECT_EQ(TBytes(unpacked.Bytes().begin() + 1, unpacked.Bytes().end()), contents);
}

TEST(PackStreams, FailureLeavesTheDestinationAlone) {
  for (const int method : kWorkingMethods) {
    TBytes packed = Pack(test::CompressibleBytes(2000), method);
    // Halving the packed data must make every method fail, and the destination must still read 9 8
    // 7 at position 0.
    packed.resize(packed.size() / 2);
    TMemoryStream source(packed);
    TMemoryStream destination(TBytes{9, 8, 7});
    EXPECT_FALSE(UnpackStream(source, destination, method)) << method;
    EXPECT_EQ(destination.Bytes(), (TBytes{9, 8, 7})) << method;
    EXPECT_EQ(destination.Position(), 0u);
  }
}

// Random bit flips and cuts of valid streams: every outcome is either bytes
// or a FormatError, never a crash, a sanitizer report or another exception.
class PackFuzz : public ::testing::TestWithParam<int> {};

TEST_P(PackFuzz, DamagedStreamsFailCleanly) {
  const int method = GetParam();
  TBytes source = test::CompressibleBytes(1500);
  const TBytes noise = test::RandomBytes(500, 5);
  source.insert(source.end(), noise.begin(), noise.end());
  const TBytes good = Pack(source, method);
  // The seed includes the method, so each method gets its own damage, and that damage repeats on
  // every run.
  std::mt19937 rng(20240611u + static_cast<unsigned>(method));

  int failures = 0;
  for (int round = 0; round < 400; ++round) {
    TBytes damaged = good;
    // Each round flips one to three bits, each chosen anywhere in the stream.
    const int flips = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < flips; ++i) {
      const std::size_t bit = rng() % (damaged.size() * 8);
      damaged[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
    }
    // About one round in four also cuts the stream to a random shorter length, which can be zero.
    if (rng() % 4 == 0) damaged.resize(rng() % damaged.size());
    try {
      const TBytes out = Unpack(damaged, method);
      // Damage that still decodes must stay within the unpack limit.
      EXPECT_LE(out.size(), kMaxUnpackedSize);
    } catch (const FormatError&) {
      ++failures;
    }
  }
  EXPECT_GT(failures, 0);  // damage is noticed at least sometimes
}

INSTANTIATE_TEST_SUITE_P(AllMethods, PackFuzz, ::testing::ValuesIn(kWorkingMethods),
                         [](const auto& info) { return "method" + std::to_string(info.param); });

}  // namespace
}  // namespace surpio::shared
