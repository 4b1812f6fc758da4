/*
 * Checks the .lzma writer and reader against the xz tool and liblzma. The writer's 13-byte header
 * holds the settings and the real size, and its data carries no end marker. The reader accepts
 * xz's unknown-size form and reports how many bytes it consumed. It hands output to a callback in
 * pieces. It rejects damaged headers, wrong sizes, output above a limit and back references beyond
 * its window.
 */
#include "shared/pack/lzma_alone.h"

#include <gtest/gtest.h>
#include <lzma.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>

#include "shared/base/error.h"
#include "shared/pack/pack_limits.h"
#include "tests/shared/pack/test_bytes.h"

namespace surpio::shared {
namespace {

namespace fs = std::filesystem;
using test::TBytes;

// Creates a fresh folder under the system temp directory, named by process id and a counter so
// folders do not collide, and removes it with its contents on destruction.
class TTempDir {
 public:
  TTempDir() {
    static int counter = 0;
    FPath = fs::temp_directory_path() /
            ("surpio_pack_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(FPath);
  }
  ~TTempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  [[nodiscard]] fs::path File(const char* name) const { return FPath / name; }

 private:
  fs::path FPath;
};

void WriteFile(const fs::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

TBytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs xz on our own temporary files only.
int RunXz(const char* options, const fs::path& from, const fs::path& to) {
  // Runs xz in the legacy lzma format writing to stdout, redirected into the target; both paths
  // are single-quoted for the shell.
  const std::string command = std::string("xz --format=lzma ") + options + " -c '" + from.string() +
                              "' > '" + to.string() + "'";
  return std::system(command.c_str());
}

struct TInputCase {
  std::string_view Name;
  TBytes Bytes;
};

class LzmaWithXz : public ::testing::TestWithParam<TInputCase> {};

// Packs with our writer and unpacks with xz -d.
TEST_P(LzmaWithXz, XzReadsWhatWePack) {
  const TTempDir dir;
  WriteFile(dir.File("in.lzma"), LzmaCompress(GetParam().Bytes));
  ASSERT_EQ(RunXz("-d", dir.File("in.lzma"), dir.File("out")), 0);
  EXPECT_EQ(ReadFile(dir.File("out")), GetParam().Bytes);
}

TEST_P(LzmaWithXz, WeReadWhatXzPacks) {
  // xz writes the size as unknown and ends the data with an end marker.
  const TTempDir dir;
  WriteFile(dir.File("in"), GetParam().Bytes);
  ASSERT_EQ(RunXz("", dir.File("in"), dir.File("out.lzma")), 0);
  const TBytes packed = ReadFile(dir.File("out.lzma"));
  ASSERT_GE(packed.size(), kLzmaHeaderSize);
  // Bytes 5 to 12 hold the 64-bit size; all 0xFF marks it unknown.
  EXPECT_EQ(TBytes(packed.begin() + 5, packed.begin() + 13), TBytes(8, 0xFF));
  EXPECT_EQ(LzmaDecompress(packed), GetParam().Bytes);
}

// Inputs cover empty and one-byte data, short text, 70000 incompressible random bytes and 300000
// compressible ones.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LzmaWithXz,
    ::testing::Values(TInputCase{"empty", {}}, TInputCase{"oneByte", {0x42}},
                      TInputCase{"text", test::TextBytes("FWKQ:demo:.HEX\r\n:1000000012345678\n")},
                      TInputCase{"random", test::RandomBytes(70000, 11)},
                      TInputCase{"compressible", test::CompressibleBytes(300000)}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Lzma, HeaderHoldsTheSettingsAndTheRealSize) {
  const TBytes source = test::CompressibleBytes(1000);
  const TBytes packed = LzmaCompress(source);
  // lc 3, lp 0, pb 2 -> 0x5D; dictionary 8 MiB; size 1000 (0x3E8).
  EXPECT_EQ(TBytes(packed.begin(), packed.begin() + 13),
            (TBytes{0x5D, 0x00, 0x00, 0x80, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0}));
}

TEST(Lzma, StreamHasNoEndMarker) {
  // A decoder told the size and told that an end marker is an error accepts it.
  const TBytes source = test::CompressibleBytes(5000);
  const TBytes packed = LzmaCompress(source);
  // The dictionary and lc/lp/pb values mirror the header the writer emits; decoding starts right
  // after the 13-byte header.
  lzma_options_lzma options{};
  options.dict_size = 0x800000;
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  options.ext_flags = 0;
  lzma_set_ext_size(options, source.size());
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  TBytes out(source.size());
  std::size_t inPos = kLzmaHeaderSize;
  std::size_t outPos = 0;
  ASSERT_EQ(lzma_raw_buffer_decode(filters, nullptr, packed.data(), &inPos, packed.size(),
                                   out.data(), &outPos, out.size()),
            LZMA_OK);
  EXPECT_EQ(out, source);
  // Consuming exactly to the end shows the data stops once the known size is reached, with nothing
  // trailing.
  EXPECT_EQ(inPos, packed.size());
}

TEST(Lzma, IgnoresBytesAfterTheStreamAndSaysWhereItEnded) {
  const TBytes source = test::TextBytes("debug information tables");
  TBytes packed = LzmaCompress(source);
  const std::size_t streamLength = packed.size();
  // The four appended bytes must stay unread and out of the consumed count.
  packed.insert(packed.end(), {0xDE, 0xAD, 0xBE, 0xEF});
  std::size_t consumed = 0;
  EXPECT_EQ(LzmaDecompress(packed, &consumed), source);
  EXPECT_EQ(consumed, streamLength);
}

TEST(Lzma, HugeDictionaryInTheHeaderIsCutToTheOutput) {
  // Asking for a 4 GiB window must not make us allocate it.
  const TBytes source = test::CompressibleBytes(3000);
  TBytes packed = LzmaCompress(source);
  // Bytes 1 to 4 hold the dictionary size; setting them all to 0xFF gives its largest value.
  for (int i = 1; i <= 4; ++i) packed[i] = 0xFF;
  EXPECT_EQ(LzmaDecompress(packed), source);
}

TEST(Lzma, PiecesComeAsTheyAreUnpackedAndMakeTheWhole) {
  // 300000 compressible plus 90000 random bytes make 390000, which at no more than 65536 bytes per
  // piece needs at least six pieces.
  TBytes source = test::CompressibleBytes(300000);
  const TBytes noise = test::RandomBytes(90000, 5);
  source.insert(source.end(), noise.begin(), noise.end());
  TBytes joined;
  std::size_t pieces = 0;
  std::size_t consumed = 0;
  const TBytes packed = LzmaCompress(source);
  // The third argument is the window size, varied in a test below; the return value is the total
  // unpacked size.
  EXPECT_EQ(LzmaDecompressTo(
                packed, kMaxUnpackedSize, kMaxUnpackedSize,
                [&](std::span<const std::uint8_t> piece) {
                  EXPECT_LE(piece.size(), 64u * 1024u);
                  EXPECT_FALSE(piece.empty());
                  ++pieces;
                  joined.insert(joined.end(), piece.begin(), piece.end());
                },
                &consumed),
            source.size());
  EXPECT_EQ(joined, source);
  EXPECT_GT(pieces, 5u);
  EXPECT_EQ(consumed, packed.size());

  // The taker's exception ends the unpacking.
  pieces = 0;
  EXPECT_THROW((void)LzmaDecompressTo(packed, kMaxUnpackedSize, kMaxUnpackedSize,
                                      [&](std::span<const std::uint8_t>) {
                                        // Throwing on the second piece must stop the unpacking, so
                                        // no third call arrives and the count stays 2.
                                        if (++pieces == 2) throw InvalidArgument("enough");
                                      }),
               InvalidArgument);
  EXPECT_EQ(pieces, 2u);
}

TEST(Lzma, AWindowCutBelowWhatTheStreamReachesBackRefusesIt) {
  // The same random block twice, 300000 bytes apart: the packer (8 MiB
  // window) refers back to the first one.
  const TBytes block = test::RandomBytes(20000, 3);
  // The second copy starts at offset 300000, so matching it means reaching 300000 bytes back.
  TBytes source = block;
  const TBytes between = test::RandomBytes(280000, 4);
  source.insert(source.end(), between.begin(), between.end());
  source.insert(source.end(), block.begin(), block.end());
  const TBytes packed = LzmaCompress(source);
  // Random bytes barely compress, so a packed size below 310000 of the 320000 shows the second
  // block became a back reference.
  ASSERT_LT(packed.size(), source.size() - block.size() / 2);
  const auto unpack = [&](std::size_t window) {
    TBytes out;
    (void)LzmaDecompressTo(packed, kMaxUnpackedSize, window,
                           [&](std::span<const std::uint8_t> piece) {
                             out.insert(out.end(), piece.begin(), piece.end());
                           });
    return out;
  };
  // A 512 KiB window (524288 bytes) covers the 300000-byte distance; 256 KiB (262144 bytes) does
  // not.
  EXPECT_EQ(unpack(512 * 1024), source);
  EXPECT_THROW((void)unpack(256 * 1024), FormatError);
}

void SetSize(TBytes& packed, std::uint64_t size) {
  // Writes the size little-endian into header bytes 5 to 12.
  for (int i = 0; i < 8; ++i) packed[5 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}

TEST(Lzma, RefusesDamagedHeadersAndLyingSizes) {
  const TBytes source = test::CompressibleBytes(4000);
  const TBytes good = LzmaCompress(source);

  // 12 bytes cut the header short, 13 leave a header with no data, and dropping the last 3 bytes
  // truncates the stream.
  EXPECT_THROW((void)LzmaDecompress(TBytes(good.begin(), good.begin() + 12)), FormatError);
  EXPECT_THROW((void)LzmaDecompress(TBytes(good.begin(), good.begin() + 13)), FormatError);
  EXPECT_THROW((void)LzmaDecompress(TBytes(good.begin(), good.end() - 3)), FormatError);

  TBytes badProps = good;
  // The largest valid properties byte is (4 * 5 + 4) * 9 + 8 = 224, for pb 4, lp 4 and lc 8.
  badProps[0] = 225;  // beyond lc/lp/pb ranges
  EXPECT_THROW((void)LzmaDecompress(badProps), FormatError);

  TBytes tooMuchContext = good;
  tooMuchContext[0] = 4 * 9 + 8;  // lc 8, lp 4: more than liblzma allows
  EXPECT_THROW((void)LzmaDecompress(tooMuchContext), FormatError);

  // A stated size one short, one long or doubled must each be refused.
  for (const std::uint64_t lie : {source.size() - 1, source.size() + 1, source.size() * 2}) {
    TBytes lying = good;
    SetSize(lying, lie);
    EXPECT_THROW((void)LzmaDecompress(lying), FormatError) << lie;
  }

  TBytes aboveLimit = good;
  // 1 TiB exceeds the unpacked-size limit, and the error message must name the limit.
  SetSize(aboveLimit, std::uint64_t{1} << 40);
  try {
    (void)LzmaDecompress(aboveLimit);
    ADD_FAILURE() << "a size of 1 TiB was accepted";
  } catch (const FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
  }
}

// What xz writes: the size field says "unknown", an end marker closes the data.
TBytes PackWithoutSize(const TBytes& source) {
  // Uses liblzma's legacy alone encoder at preset 0, giving the output buffer 1024 bytes of
  // headroom for a single LZMA_FINISH call.
  lzma_options_lzma options{};
  EXPECT_EQ(lzma_lzma_preset(&options, 0), 0);
  lzma_stream stream = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_encoder(&stream, &options), LZMA_OK);
  TBytes packed(source.size() + 1024);
  stream.next_in = source.data();
  stream.avail_in = source.size();
  stream.next_out = packed.data();
  stream.avail_out = packed.size();
  EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
  // Shrinks the buffer to the bytes written, its size minus the unused avail_out.
  packed.resize(packed.size() - stream.avail_out);
  lzma_end(&stream);
  return packed;
}

TEST(Lzma, LimitHoldsForKnownAndUnknownSizes) {
  constexpr std::size_t kLimit = 50000;
  const TBytes atLimit = test::CompressibleBytes(kLimit);
  const TBytes pastLimit = test::CompressibleBytes(kLimit + 1);
  // A 50000-byte limit accepts exactly 50000 bytes whether or not the header states the size;
  // 50001 must be refused in both forms.
  EXPECT_EQ(detail::LzmaDecompressUpTo(PackWithoutSize(atLimit), kLimit), atLimit);
  EXPECT_EQ(detail::LzmaDecompressUpTo(LzmaCompress(atLimit), kLimit), atLimit);
  for (const TBytes& packed : {PackWithoutSize(pastLimit), LzmaCompress(pastLimit)}) {
    try {
      (void)detail::LzmaDecompressUpTo(packed, kLimit);
      ADD_FAILURE() << "a stream beyond the limit was accepted";
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace surpio::shared
