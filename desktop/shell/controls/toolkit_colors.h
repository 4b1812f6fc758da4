#pragma once
// The colour values the forms, the status panels and the value displays use,
// in the toolkit's encoding: 0x00BBGGRR for a plain colour, 0x80000000 plus an
// index for a system colour, and two markers (none, default). ToQColor maps
// them onto Qt, the system colours onto the widget's palette.

#include <QColor>
#include <cstdint>

class QPalette;

namespace surpio::desk {

using TColor = std::uint32_t;

inline constexpr TColor clBtnFace = 0x8000000F;  // the palette's button face
inline constexpr TColor clNone = 0x1FFFFFFF;     // transparent
inline constexpr TColor clDefault = 0x20000000;  // the palette's own colour
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clNavy = 0x800000;

// A plain colour from red, green and blue.
[[nodiscard]] constexpr TColor RgbColor(int red, int green, int blue) noexcept {
  return static_cast<TColor>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

// clBtnFace and clDefault give the palette's button face and window text
// colours, clNone a transparent colour, anything else its red, green and blue.
[[nodiscard]] QColor ToQColor(TColor color, const QPalette& palette);

}  // namespace surpio::desk
