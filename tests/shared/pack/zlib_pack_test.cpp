#include "shared/pack/zlib_pack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "shared/base/error.h"
#include "tests/shared/pack/test_bytes.h"

namespace surpio::shared {
namespace {

using test::TBytes;

TEST(Zlib, SizeThenAZlibStreamThatZlibItselfReads) {
  const TBytes source = test::CompressibleBytes(20000);
  const TBytes packed = ZlibCompress(source);
  ASSERT_GT(packed.size(), 6u);
  EXPECT_EQ(packed[0] | (packed[1] << 8) | (packed[2] << 16) | (packed[3] << 24), 20000);
  EXPECT_EQ(packed[4], 0x78);  // zlib header: deflate, 32 KiB window
  TBytes out(source.size());
  uLongf outLength = out.size();
  ASSERT_EQ(uncompress(out.data(), &outLength, packed.data() + 4, packed.size() - 4), Z_OK);
  EXPECT_EQ(out, source);
}

TEST(Zlib, IncompressibleDataPacks) {
  // More than n + 12 bytes of zlib output: the buffer is sized by compressBound.
  const TBytes source = test::RandomBytes(65536, 3);
  const TBytes packed = ZlibCompress(source);
  EXPECT_GT(packed.size(), 4 + source.size() + 12);
  EXPECT_EQ(ZlibDecompress(packed), source);
}

void SetSize(TBytes& packed, std::uint32_t size) {
  for (int i = 0; i < 4; ++i) packed[i] = static_cast<std::uint8_t>(size >> (8 * i));
}

TEST(Zlib, RefusesCutDamagedAndLyingStreams) {
  const TBytes source = test::CompressibleBytes(5000);
  const TBytes good = ZlibCompress(source);

  EXPECT_THROW((void)ZlibDecompress(TBytes{0x10, 0x00}), FormatError);
  EXPECT_THROW((void)ZlibDecompress(TBytes(good.begin(), good.begin() + 4)), FormatError);
  EXPECT_THROW((void)ZlibDecompress(TBytes(good.begin(), good.end() - 5)), FormatError);

  TBytes damaged = good;
  damaged[4] ^= 0x01;  // the zlib header check fails
  EXPECT_THROW((void)ZlibDecompress(damaged), FormatError);

  TBytes badChecksum = good;
  badChecksum.back() ^= 0xFF;  // Adler-32 at the end
  EXPECT_THROW((void)ZlibDecompress(badChecksum), FormatError);

  for (const std::uint32_t lie : {4999u, 0u}) {
    TBytes lying = good;
    SetSize(lying, lie);
    EXPECT_THROW((void)ZlibDecompress(lying), FormatError) << lie;
  }
  // A size above the real one only makes room: the stream's own bytes count.
  TBytes generous = good;
  SetSize(generous, 9000);
  EXPECT_EQ(ZlibDecompress(generous), source);
  TBytes aboveLimit = good;
  SetSize(aboveLimit, 0xFFFFFFFF);
  EXPECT_THROW((void)ZlibDecompress(aboveLimit), FormatError);
}

}  // namespace
}  // namespace surpio::shared
