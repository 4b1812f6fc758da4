/*
 * Implements TCodec's calls. The property indexes read and write the settings directly, and
 * PropSave keeps its XML text in the object so the returned pointer outlives the call. Decode
 * fills the object's own segment list through FirmwarePackage::Decode and hands out its record
 * only on success. Test matches the file's extension against the mask.
 */
#include "plugins/appcodeckq_kqf/codec.h"

#include <cstring>

#include "plugins/appcodeckq_kqf/firmware_package.h"
#include "shared/plugin/plugin_interface.h"

namespace surpio::codec {

namespace {

// Longest text PropSet copies; a pointer to anything longer is taken as
// a text without its terminator.
constexpr std::size_t kMaxPropText = std::size_t{1} << 20;

// Only ASCII letters change, so the extension test does not depend on the locale.
char UpperAscii(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::intptr_t TCodec::PropGet(std::uint32_t index) const noexcept {
  return index == kPropSegmentSize ? FSettings.segment_size : 0;
}

bool TCodec::PropSet(std::uint32_t index, std::intptr_t value) {
  switch (index) {
    case kPropSegmentSize:
      // The low 32 bits are taken as signed, so a value of 0xFFFFFFFF stores -1.
      FSettings.segment_size =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
      return true;
    case kPropExpectedFirmwareCode: {
      const auto* text = reinterpret_cast<const char*>(value);
      if (text == nullptr) {
        FSettings.expected_firmware_code.clear();
        return true;
      }
      const std::size_t length = ::strnlen(text, kMaxPropText + 1);
      // When no terminator lies within kMaxPropText + 1 bytes, the setting is left as it was.
      if (length > kMaxPropText) return false;
      FSettings.expected_firmware_code.assign(text, length);
      return true;
    }
    default:
      return false;
  }
}

const char* TCodec::PropSave() {
  FSettingsText = SaveSettings(FSettings);
  return FSettingsText.c_str();
}

std::int32_t TCodec::Decode(const std::string& fileName, shared::TAppSegments& segments) {
  segments = shared::TAppSegments{0, nullptr};
  FSegments.Clear();
  const std::int32_t result = FirmwarePackage::Decode(fileName, FSettings, FSegments);
  if (result != shared::kCodecOk) {
    FSegments.Clear();
    return result;
  }
  segments = FSegments.Record();
  return result;
}

std::int32_t TCodec::Encode(const std::string& fileName,
                            const shared::TAppSegments& segments) const {
  return FirmwarePackage::Encode(fileName, FSettings, segments);
}

bool TCodec::Test(std::string_view fileName) {
  // The extension starts at the last "." after the last "/".
  const std::size_t slash = fileName.rfind('/');
  const std::size_t dot = fileName.rfind('.');
  // Example: "a.b/fw" has its dot before the slash, so it has no extension. "fw.KQF" gives ".KQF",
  // whose 4 characters plus the mask's "*" match "*.kqf" letter for letter.
  const std::string_view extension =
      dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)
          ? std::string_view()
          : fileName.substr(dot);
  const std::string_view mask(kDefaultMask);
  if (extension.size() + 1 != mask.size() || mask.front() != '*') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (UpperAscii(extension[i]) != UpperAscii(mask[i + 1])) return false;
  }
  return true;
}

}  // namespace surpio::codec
