#include "plugins/appcodeckq_kqf/firmware_package.h"

#include <algorithm>
#include <new>

#include "plugins/appcodeckq_kqf/byte_transform.h"
#include "plugins/appcodeckq_kqf/intel_hex.h"
#include "plugins/appcodeckq_kqf/line_splitter.h"
#include "plugins/appcodeckq_kqf/package_file.h"
#include "shared/base/byte_order.h"
#include "shared/base/error.h"
#include "shared/base/integer_text.h"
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

// The package text as it is unpacked (a TLineSplitter consumer): line 1, the
// header copy, whose pairs are all checked but of which only the bytes that
// the header check can look at are kept; then the Intel HEX lines, read one
// at a time. The results are those of reading the whole text at once.
class TPackageText {
 public:
  TPackageText(const TSettings& settings, TSegmentList& segments)
      : FExpectedCode(settings.expected_firmware_code),
        // The kind word, ":", the code and one byte more (":" or a longer
        // code) decide the header check.
        FHeaderKeep(kKindWord.size() + FExpectedCode.size() + 2),
        FHex(settings.segment_size, segments),
        FSegments(segments) {}

  void Text(std::string_view part) {
    if (FLines > 0) {
      if (FHeaderResult == shared::kCodecOk) FHex.Text(part);
      return;
    }
    for (const char c : part) ReadHeaderCharacter(c);
  }

  void EndLine() {
    if (FLines++ > 0) {
      if (FHeaderResult == shared::kCodecOk) FHex.EndLine();
      return;
    }
    if (FHeaderResult == shared::kCodecOk && !CheckHeader(FHeader, FExpectedCode)) {
      FHeaderResult = shared::kCodecFormatError;
    }
    FHeader.clear();
    FHeader.shrink_to_fit();
  }

  // The result once the whole text went through; may throw the HEX reader's
  // budget error.
  [[nodiscard]] std::int32_t Finish() {
    if (FLines == 0 || FHeaderResult != shared::kCodecOk) {
      FSegments.Clear();
      return shared::kCodecFormatError;
    }
    return FHex.Finish();
  }

 private:
  // Line 1 from its second character on, as IntelHex::ReadHexPairs reads it:
  // pairs of hexadecimal digits. A character is examined only once its pair
  // is complete, so a trailing single character is ignored whatever it is.
  void ReadHeaderCharacter(char c) {
    if (FHeaderResult != shared::kCodecOk) return;
    if (!FPastFirst) {
      FPastFirst = true;  // the first character is not examined
      return;
    }
    if (!FHighHeld) {
      FHigh = c;
      FHighHeld = true;
      return;
    }
    FHighHeld = false;
    const int high = shared::HexDigitValue(FHigh);
    const int low = shared::HexDigitValue(c);
    if (high < 0 || low < 0) {
      FHeaderResult = shared::kCodecFormatError;
      return;
    }
    if (FHeader.size() < FHeaderKeep)
      FHeader.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }

  const std::string FExpectedCode;
  const std::size_t FHeaderKeep;
  IntelHex::TSegmentReader FHex;
  TSegmentList& FSegments;
  std::size_t FLines = 0;
  std::int32_t FHeaderResult = shared::kCodecOk;
  bool FPastFirst = false;
  bool FHighHeld = false;  // FHigh holds the first character of a pair
  char FHigh = 0;
  std::vector<std::uint8_t> FHeader;
};

// Reads the package text of a method-1 block as it is unpacked. Method 1
// must use up the whole block: a stream that ends early means the size in
// its header is not the size it was packed with. Nothing when the block does
// not unpack.
std::optional<std::int32_t> ReadLzmaBlock(std::span<const std::uint8_t> block,
                                          const TSettings& settings, TSegmentList& segments) {
  TPackageText text(settings, segments);
  TLineSplitter lines(text);
  try {
    std::size_t consumed = 0;
    (void)shared::LzmaDecompressTo(
        block, kMaxPackageTextSize, kMaxPackageWindow,
        [&](std::span<const std::uint8_t> piece) {
          lines.Feed(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
        },
        &consumed);
    if (consumed != block.size()) return std::nullopt;
  } catch (const shared::Error&) {
    return std::nullopt;
  }
  lines.Finish();
  return text.Finish();
}

// Reads the package text of a whole unpacked block.
std::int32_t ReadText(std::span<const std::uint8_t> unpacked, const TSettings& settings,
                      TSegmentList& segments) {
  TPackageText text(settings, segments);
  TLineSplitter lines(text);
  lines.Feed(std::string_view(reinterpret_cast<const char*>(unpacked.data()), unpacked.size()));
  lines.Finish();
  return text.Finish();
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

  try {
    // Read as it is unpacked, so that a small package with a large text
    // never holds that text (it may still be refused at its very end).
    if (const auto result = ReadLzmaBlock(block, settings, segments)) return *result;
    segments.Clear();
    // Not method 1: method 5, whose text is read whole.
    const std::vector<std::uint8_t> unpacked = shared::Unpack(block, shared::kPackPlaceholder);
    if (unpacked.size() > kMaxPackageTextSize) return shared::kCodecFormatError;
    return ReadText(unpacked, settings, segments);
  } catch (const shared::FormatError&) {
    segments.Clear();
    return shared::kCodecFormatError;  // beyond the run budget, or no method unpacks it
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
