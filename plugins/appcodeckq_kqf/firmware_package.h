#pragma once
// Firmware package files ("*.kqf"). Before the byte transformation (which
// applies to every byte of the file, byte_transform.h) a package is:
//   byte 0       n, the length of the header text
//   1 .. n       header text "FWKQ:<firmware code>:.HEX"
//   1 + n ..     the package text packed by pack method 1 (LZMA-alone)
// The package text is line 1 (":" and the n header bytes after the
// transformation as lower-case hex pairs, ended by CR LF), then Intel HEX
// lines (intel_hex.h), each ended by LF.
//
// Results are the codec's codes (shared::TAppCodecResult): Decode gives 0, 2,
// 4, 5 or 6; Encode gives 0 or 2. Nothing throws out of Decode or Encode.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/appcodeckq_kqf/codec_settings.h"
#include "plugins/appcodeckq_kqf/segment_list.h"
#include "shared/base/app_segments.h"

namespace surpio::codec::FirmwarePackage {

inline constexpr std::string_view kKindWord = "FWKQ";
inline constexpr std::string_view kHexField = ".HEX";
// The length byte caps the header text.
inline constexpr std::size_t kMaxHeaderLength = 255;
// Largest package text (unpacked) and package file accepted or written. A
// firmware image is a small fraction of this; the cap keeps a lying size in
// a package from asking for unbounded memory.
inline constexpr std::size_t kMaxPackageTextSize = std::size_t{64} << 20;
inline constexpr std::size_t kMaxPackageFileSize = std::size_t{64} << 20;
// Largest unpacking window a package text is read with. The decoder fills its
// whole window once the text is that long, so the window a header asks for
// (up to 4 GiB, cut to the text size) would otherwise set what a small
// package costs. The packer writes with 8 MiB; a package that reaches further
// back than this is refused as damaged.
inline constexpr std::size_t kMaxPackageWindow = std::size_t{16} << 20;

// The header text for a firmware code.
[[nodiscard]] std::string HeaderText(std::string_view firmwareCode);

// Checks header bytes as stored (still transformed): the kind word must be
// "FWKQ" and, when expectedCode is not empty, the firmware code must equal
// it (both case-sensitive). Gives the third field (the rest after the second
// ":", empty when there is none), or nullopt when the check fails.
[[nodiscard]] std::optional<std::string> CheckHeader(std::span<const std::uint8_t> storedHeader,
                                                     std::string_view expectedCode);

// Decodes a package file's bytes into segments cut by settings.segment_size.
// segments is emptied first and stays empty unless the result is 0.
[[nodiscard]] std::int32_t DecodeImage(std::span<const std::uint8_t> file,
                                       const TSettings& settings, TSegmentList& segments);
// As DecodeImage for the file at fileName; 4 when nothing is there, 2 when it
// cannot be read.
[[nodiscard]] std::int32_t Decode(const std::string& fileName, const TSettings& settings,
                                  TSegmentList& segments);

// Builds a package file's bytes from segments. 2 for an empty list, a
// segment without data, a firmware code that contains ":" or makes the header
// longer than 255 bytes, a package text above kMaxPackageTextSize, or a
// packed block that does not unpack to the same text again; image is then
// empty.
[[nodiscard]] std::int32_t EncodeImage(const TSettings& settings,
                                       const shared::TAppSegments& segments,
                                       std::vector<std::uint8_t>& image);
// As EncodeImage, then writes the image to fileName (replacing it). On any
// result but 0 the file is left as it was.
[[nodiscard]] std::int32_t Encode(const std::string& fileName, const TSettings& settings,
                                  const shared::TAppSegments& segments);

}  // namespace surpio::codec::FirmwarePackage
