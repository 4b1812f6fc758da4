#include "plugins/appcodeckq_kqf/firmware_package.h"

#include <algorithm>
#include <new>

#include "plugins/appcodeckq_kqf/byte_transform.h"
#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "plugins/appcodeckq_kqf/line_cursor.h"
#include "plugins/appcodeckq_kqf/package_file.h"
#include "shared/base/byte_order.h"
#include "shared/base/error.h"
#include "shared/pack/lzma_alone.h"
#include "shared/pack/pack.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::codec::FirmwarePackage {

namespace {

// Offset of the unpacked size in a method-1 block (after the 5 property bytes).
constexpr std::size_t kLzmaSizeOffset = 5;

// The unpacked size that a method-1 block announces; nullopt when the block
// is too short to hold its header.
std::optional<std::uint64_t> AnnouncedSize(std::span<const std::uint8_t> block) {
  if (block.size() < shared::kLzmaHeaderSize) return std::nullopt;
  return shared::LoadLe(block.subspan(kLzmaSizeOffset), 8);
}

// The block unpacked by method 1, else by method 5; nullopt when neither can.
// Method 1 must use up the whole block: a stream that ends early means the
// size in its header is not the size it was packed with.
std::optional<std::vector<std::uint8_t>> UnpackBlock(std::span<const std::uint8_t> block) {
  try {
    std::size_t consumed = 0;
    std::vector<std::uint8_t> text = shared::LzmaDecompress(block, &consumed);
    if (consumed == block.size()) return text;
  } catch (const shared::Error&) {
    // try the next method
  }
  try {
    return shared::Unpack(block, shared::kPackPlaceholder);
  } catch (const shared::Error&) {
    return std::nullopt;
  }
}

std::int32_t DecodeUnchecked(std::span<const std::uint8_t> file, const TSettings& settings,
                             TSegmentList& segments) {
  if (file.empty() || file.size() > kMaxPackageFileSize) return shared::kCodecFormatError;
  const std::size_t headerLength = UntransformByte(file[0]);
  if (file.size() - 1 < headerLength) return shared::kCodecFormatError;
  const auto rest = CheckHeader(file.subspan(1, headerLength), settings.expected_firmware_code);
  if (!rest || !(rest->empty() || *rest == kHexField)) return shared::kCodecFormatError;

  std::vector<std::uint8_t> block(file.begin() + 1 + static_cast<std::ptrdiff_t>(headerLength),
                                  file.end());
  UntransformBytes(block);
  const auto announced = AnnouncedSize(block);
  if (announced && *announced > kMaxPackageTextSize) return shared::kCodecFormatError;
  const auto unpacked = UnpackBlock(block);
  if (!unpacked || unpacked->size() > kMaxPackageTextSize) return shared::kCodecFormatError;
  block.clear();
  block.shrink_to_fit();

  const std::string_view text(reinterpret_cast<const char*>(unpacked->data()), unpacked->size());
  TLineCursor lines(text);
  std::string_view line1;
  if (!lines.Next(line1)) return shared::kCodecFormatError;
  std::vector<std::uint8_t> headerCopy;
  if (!IntelHex::ReadHexPairs(line1, headerCopy)) return shared::kCodecFormatError;
  if (!CheckHeader(headerCopy, settings.expected_firmware_code)) return shared::kCodecFormatError;

  try {
    return IntelHex::ReadSegments(lines.Rest(), settings.segment_size, segments);
  } catch (const shared::FormatError&) {
    return shared::kCodecFormatError;  // beyond the run budget
  }
}

void AppendLowerHex(std::string& text, std::uint8_t b) {
  constexpr char kDigits[] = "0123456789abcdef";
  text.push_back(kDigits[b >> 4]);
  text.push_back(kDigits[b & 0xFu]);
}

std::int32_t EncodeUnchecked(const TSettings& settings, const shared::TAppSegments& segments,
                             std::vector<std::uint8_t>& image) {
  std::vector<std::string> hexLines;
  const std::int32_t written = IntelHex::WriteSegments(
      hexLines, std::clamp(settings.segment_size, 1, IntelHex::kMaxRecordSize),
      IntelHex::kAddressModeSegmented, segments);
  if (written != shared::kCodecOk) return written;

  // A code with ":" would move the header's fields and one that overflows
  // the length byte would cut it: either way our own Decode could not read
  // the package back.
  const std::string& code = settings.expected_firmware_code;
  if (code.find(':') != std::string::npos) return shared::kCodecError;
  const std::string header = HeaderText(code);
  if (header.size() > kMaxHeaderLength) return shared::kCodecError;

  std::size_t textSize = 1 + 2 * header.size() + 2;
  for (const std::string& line : hexLines) textSize += line.size() + 1;
  if (textSize > kMaxPackageTextSize) return shared::kCodecError;
  std::string text;
  text.reserve(textSize);
  text.push_back(':');
  for (const char c : header) AppendLowerHex(text, TransformByte(static_cast<std::uint8_t>(c)));
  text += "\r\n";
  for (const std::string& line : hexLines) {
    text += line;
    text.push_back('\n');
  }
  hexLines.clear();

  const std::span<const std::uint8_t> textBytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size());
  std::vector<std::uint8_t> packed;
  try {
    packed = shared::Pack(textBytes, shared::kPackLzma);
    // Prove the block before anything is written: it must give the text back.
    if (shared::Unpack(packed, shared::kPackLzma) !=
        std::vector<std::uint8_t>(textBytes.begin(), textBytes.end())) {
      return shared::kCodecError;
    }
  } catch (const shared::Error&) {
    return shared::kCodecError;
  }

  std::vector<std::uint8_t> out;
  out.reserve(1 + header.size() + packed.size());
  out.push_back(static_cast<std::uint8_t>(header.size()));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), packed.begin(), packed.end());
  if (out.size() > kMaxPackageFileSize) return shared::kCodecError;
  TransformBytes(out);
  image = std::move(out);
  return shared::kCodecOk;
}

}  // namespace

std::string HeaderText(std::string_view firmwareCode) {
  std::string header(kKindWord);
  header.push_back(':');
  header += firmwareCode;
  header.push_back(':');
  header += kHexField;
  return header;
}

std::optional<std::string> CheckHeader(std::span<const std::uint8_t> storedHeader,
                                       std::string_view expectedCode) {
  std::string header(storedHeader.size(), '\0');
  std::transform(storedHeader.begin(), storedHeader.end(), header.begin(),
                 [](std::uint8_t b) { return static_cast<char>(UntransformByte(b)); });
  const std::string_view view(header);
  const std::size_t first = view.find(':');
  const std::string_view kind = view.substr(0, first);
  std::string_view code;
  std::string_view rest;
  if (first != std::string_view::npos) {
    const std::size_t second = view.find(':', first + 1);
    code = view.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    if (second != std::string_view::npos) rest = view.substr(second + 1);
  }
  if (kind != kKindWord) return std::nullopt;
  if (!expectedCode.empty() && code != expectedCode) return std::nullopt;
  return std::string(rest);
}

std::int32_t DecodeImage(std::span<const std::uint8_t> file, const TSettings& settings,
                         TSegmentList& segments) {
  segments.Clear();
  try {
    const std::int32_t result = DecodeUnchecked(file, settings, segments);
    if (result != shared::kCodecOk) segments.Clear();
    return result;
  } catch (...) {
    segments.Clear();
    return shared::kCodecError;
  }
}

std::int32_t Decode(const std::string& fileName, const TSettings& settings,
                    TSegmentList& segments) {
  segments.Clear();
  try {
    if (!PackageFileExists(fileName)) return shared::kCodecFileMissing;
    const std::vector<std::uint8_t> file = ReadPackageFile(fileName, kMaxPackageFileSize);
    return DecodeImage(file, settings, segments);
  } catch (...) {
    segments.Clear();
    return shared::kCodecError;
  }
}

std::int32_t EncodeImage(const TSettings& settings, const shared::TAppSegments& segments,
                         std::vector<std::uint8_t>& image) {
  image.clear();
  try {
    return EncodeUnchecked(settings, segments, image);
  } catch (...) {
    image.clear();
    return shared::kCodecError;
  }
}

std::int32_t Encode(const std::string& fileName, const TSettings& settings,
                    const shared::TAppSegments& segments) {
  try {
    std::vector<std::uint8_t> image;
    const std::int32_t result = EncodeImage(settings, segments, image);
    if (result != shared::kCodecOk) return result;
    ReplacePackageFile(fileName, image);
    return shared::kCodecOk;
  } catch (...) {
    return shared::kCodecError;
  }
}

}  // namespace surpio::codec::FirmwarePackage
