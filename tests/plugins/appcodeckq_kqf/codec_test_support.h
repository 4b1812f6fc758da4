#pragma once
// Helpers for the codec tests: segment lists built from plain vectors, the
// bytes of a list as an address map, and hand-made package files.

#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugins/appcodeckq_kqf/byte_transform.h"
#include "shared/base/app_segments.h"
#include "shared/pack/pack.h"
#include "tests/temp_folder.h"

namespace surpio::codec::test {

// A segment list that owns its bytes; List() views them in the boundary layout.
class TOwnedSegments {
 public:
  void Add(std::uint32_t address, std::vector<std::uint8_t> bytes) {
    FBytes.push_back(std::move(bytes));
    FAddresses.push_back(address);
  }
  [[nodiscard]] const shared::TAppSegments& List() {
    FRecords.clear();
    for (std::size_t i = 0; i < FBytes.size(); ++i) {
      FRecords.push_back(shared::TAppSegment{FAddresses[i],
                                             static_cast<std::uint32_t>(FBytes[i].size()), 0,
                                             FBytes[i].empty() ? nullptr : FBytes[i].data()});
    }
    FList = shared::TAppSegments{static_cast<std::uint32_t>(FRecords.size()),
                                 FRecords.empty() ? nullptr : FRecords.data()};
    return FList;
  }

 private:
  std::vector<std::vector<std::uint8_t>> FBytes;
  std::vector<std::uint32_t> FAddresses;
  std::vector<shared::TAppSegment> FRecords;
  shared::TAppSegments FList{0, nullptr};
};

// Joins texts. (GCC 12 at -O3 warns falsely about some chains of string +.)
inline std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// Counting bytes from seed: easy to tell apart, never all equal.
inline std::vector<std::uint8_t> Pattern(std::size_t count, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return bytes;
}

using TByteMap = std::map<std::uint64_t, std::uint8_t>;

// Every byte of the list at its address; a byte given twice fails the test
// that compares maps, since the map keeps only the first.
inline TByteMap BytesOf(const shared::TAppSegments& list) {
  TByteMap map;
  if (list.Segments == nullptr) return map;
  for (std::uint32_t s = 0; s < list.Count; ++s) {
    const shared::TAppSegment& segment = list.Segments[s];
    for (std::uint32_t i = 0; i < segment.Length; ++i) {
      map.emplace(std::uint64_t{segment.Address} + i, segment.Data[i]);
    }
  }
  return map;
}

// The segments a package of list decodes to with segmentSize, worked out
// without the reader: the bytes in list order form runs that a gap or a 64 KiB
// boundary ends (the writer starts an address record there), and each run is
// cut into pieces of the size (16 below 1), the last holding the rest.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> ExpectedCuts(
    const shared::TAppSegments& list, std::int32_t segmentSize) {
  const std::uint64_t cut = segmentSize < 1 ? 16 : static_cast<std::uint64_t>(segmentSize);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;  // address, length
  for (std::uint32_t s = 0; s < list.Count; ++s) {
    const shared::TAppSegment& segment = list.Segments[s];
    for (std::uint32_t i = 0; i < segment.Length; ++i) {
      const std::uint64_t address = std::uint64_t{segment.Address} + i;
      const bool continues = !runs.empty() &&
                             std::uint64_t{runs.back().first} + runs.back().second == address &&
                             (address >> 16) == (std::uint64_t{runs.back().first} >> 16);
      if (continues) {
        ++runs.back().second;
      } else {
        runs.emplace_back(static_cast<std::uint32_t>(address), 1);
      }
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cuts;
  for (const auto& [address, length] : runs) {
    for (std::uint64_t at = 0; at < length; at += cut) {
      cuts.emplace_back(static_cast<std::uint32_t>(address + at),
                        static_cast<std::uint32_t>(std::min<std::uint64_t>(cut, length - at)));
    }
  }
  return cuts;
}

// Address and length of each segment of a list, in list order.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> CutsOf(
    const shared::TAppSegments& list) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> cuts;
  for (std::uint32_t s = 0; list.Segments != nullptr && s < list.Count; ++s)
    cuts.emplace_back(list.Segments[s].Address, list.Segments[s].Length);
  return cuts;
}

inline std::string HexOf(std::string_view bytes, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0xF]);
  }
  return text;
}

// One Intel HEX record line with a correct checksum (upper-case digits).
inline std::string Record(std::uint8_t type, std::uint16_t address,
                          const std::vector<std::uint8_t>& data) {
  std::string bytes;
  bytes.push_back(static_cast<char>(data.size()));
  bytes.push_back(static_cast<char>(address >> 8));
  bytes.push_back(static_cast<char>(address));
  bytes.push_back(static_cast<char>(type));
  std::uint8_t sum = static_cast<std::uint8_t>(data.size() + (address >> 8) + address + type);
  for (const std::uint8_t b : data) {
    bytes.push_back(static_cast<char>(b));
    sum = static_cast<std::uint8_t>(sum + b);
  }
  bytes.push_back(static_cast<char>(-sum));
  return Cat({":", HexOf(bytes, true)});
}

// The parts of a hand-made package, before the byte transformation.
struct TPackageParts {
  std::string Header;       // the header text in the file
  std::string Line1Header;  // the header copied into line 1
  bool Line1Upper = false;  // line 1 in upper-case hex digits
  std::string HexText;      // the Intel HEX lines after line 1
  std::string RawText;      // when not empty: the whole package text
};

// The package text: line 1 and the HEX text.
inline std::string PackageText(const TPackageParts& parts) {
  if (!parts.RawText.empty()) return parts.RawText;
  std::string transformed;
  for (const char c : parts.Line1Header) {
    transformed.push_back(static_cast<char>(TransformByte(static_cast<std::uint8_t>(c))));
  }
  return Cat({":", HexOf(transformed, parts.Line1Upper), "\r\n", parts.HexText});
}

// A file image from a header and an already packed block.
inline std::vector<std::uint8_t> ImageOf(std::string_view header, std::vector<std::uint8_t> block) {
  std::vector<std::uint8_t> image(1 + header.size() + block.size());
  image[0] = static_cast<std::uint8_t>(header.size());
  std::copy(header.begin(), header.end(), image.begin() + 1);
  std::copy(block.begin(), block.end(),
            image.begin() + 1 + static_cast<std::ptrdiff_t>(header.size()));
  TransformBytes(image);
  return image;
}

// A method-1 block (LZMA-alone, known size, no end marker) made with a small
// dictionary: the codec's own packer sets up an 8 MiB one per call, which
// the many hand-made packages of the tests need not pay for.
inline std::vector<std::uint8_t> QuickPack(std::string_view text) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, 0) != 0) throw std::runtime_error("lzma preset");
  options.dict_size = 64 * 1024;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_raw_encoder(&stream, filters) != LZMA_OK) throw std::runtime_error("lzma encoder");
  std::vector<std::uint8_t> block;
  block.push_back(static_cast<std::uint8_t>((options.pb * 5 + options.lp) * 9 + options.lc));
  for (int i = 0; i < 4; ++i)
    block.push_back(static_cast<std::uint8_t>(options.dict_size >> (8 * i)));
  for (int i = 0; i < 8; ++i)
    block.push_back(static_cast<std::uint8_t>(std::uint64_t{text.size()} >> (8 * i)));
  std::vector<std::uint8_t> out(text.size() + text.size() / 2 + 1024);
  stream.next_in = reinterpret_cast<const std::uint8_t*>(text.data());
  stream.avail_in = text.size();
  stream.next_out = out.data();
  stream.avail_out = out.size();
  const lzma_ret ret = lzma_code(&stream, LZMA_FINISH);
  const std::size_t produced = out.size() - stream.avail_out;
  lzma_end(&stream);
  if (ret != LZMA_STREAM_END) throw std::runtime_error("lzma encoding");
  block.insert(block.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(produced));
  return block;
}

inline std::vector<std::uint8_t> BuildPackage(const TPackageParts& parts) {
  return ImageOf(parts.Header, QuickPack(PackageText(parts)));
}

// The package text of a file image (transformation undone, block unpacked).
inline std::string UnpackedText(std::vector<std::uint8_t> image) {
  UntransformBytes(image);
  const std::size_t headerLength = image.at(0);
  const std::vector<std::uint8_t> text = shared::Unpack(
      std::span<const std::uint8_t>(image).subspan(1 + headerLength), shared::kPackLzma);
  return std::string(text.begin(), text.end());
}

using surpio::test::TTempFolder;

}  // namespace surpio::codec::test
