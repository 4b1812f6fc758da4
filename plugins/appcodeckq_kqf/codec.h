#pragma once
// The object behind every handle of the codec plug-in: its settings, the
// segment list of its last successful Decode and the text of its last
// PropSave, both handed out by pointer and owned by the object.

#include <cstdint>
#include <string>
#include <string_view>

#include "plugins/appcodeckq_kqf/codec_settings.h"
#include "plugins/appcodeckq_kqf/segment_list.h"
#include "shared/base/app_segments.h"

namespace surpio::codec {

// Property indexes of PropGet and PropSet.
inline constexpr std::uint32_t kPropSegmentSize = 1;
inline constexpr std::uint32_t kPropExpectedFirmwareCode = 2;

// The default extension as a file mask.
inline constexpr const char* kDefaultMask = "*.kqf";

class TCodec {
 public:
  explicit TCodec(TSettings settings = {}, bool isDefault = false)
      : FDefault(isDefault), FSettings(std::move(settings)) {}

  [[nodiscard]] bool IsDefault() const noexcept { return FDefault; }
  [[nodiscard]] const TSettings& Settings() const noexcept { return FSettings; }

  // Index 1: the segment size; any other index 0.
  [[nodiscard]] std::intptr_t PropGet(std::uint32_t index) const noexcept;
  // Index 1: segment size := the value's low 32 bits. Index 2: firmware code
  // := copy of the NUL-terminated text value points to (null: empty). False
  // for any other index, and for a text without a terminator within 1 MiB.
  bool PropSet(std::uint32_t index, std::intptr_t value);
  // As LoadSettings.
  bool PropLoad(std::string_view xml) { return LoadSettings(xml, FSettings); }
  // The settings as XML, kept until the next PropSave or the object's end.
  [[nodiscard]] const char* PropSave();

  // Frees the previous list, then decodes the package at fileName (UTF-8).
  // On 0, segments receives the object's own list (valid until the next
  // Decode or the object's end); otherwise it is left empty.
  [[nodiscard]] std::int32_t Decode(const std::string& fileName, shared::TAppSegments& segments);
  // Frees the list of the last Decode.
  void FreeSegments() noexcept { FSegments.Clear(); }
  // Writes a package of the caller's segments to fileName.
  [[nodiscard]] std::int32_t Encode(const std::string& fileName,
                                    const shared::TAppSegments& segments) const;

  // True when the file name's extension, in any letter case, is the mask's.
  [[nodiscard]] static bool Test(std::string_view fileName);

 private:
  bool FDefault;
  std::string FSettingsText;
  TSegmentList FSegments;
  TSettings FSettings;
};

}  // namespace surpio::codec
