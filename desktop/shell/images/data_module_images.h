#pragma once
// TDataModuleImages: the program's 14 pictures, loaded by name from the
// compiled-in resources when the module is made. One object lives from
// program start (before the splash and the main window) to program end;
// Instance() reaches it. GUI thread only.

#include <QPixmap>
#include <array>
#include <string_view>

namespace surpio::desk {

class TDataModuleImages {
 public:
  static constexpr std::array<std::string_view, 14> kNames = {
      "SPLASH",    "LED_OFF",   "LED_GREEN", "LED_RED", "LED_BLUE", "LED_PINK", "OUT_TRIAC",
      "OUT_RELAY", "OUT_SSR",   "OUT_EXT",   "ADD",     "REMOVE",   "CLOSE",    "CLOSE_DISABLED"};

  // Loads the pictures (needs the application object) and becomes the
  // instance; throws shared::Error when one is missing or another instance
  // lives.
  TDataModuleImages();
  TDataModuleImages(const TDataModuleImages&) = delete;
  TDataModuleImages& operator=(const TDataModuleImages&) = delete;
  ~TDataModuleImages();

  // The picture of that name; a null pixmap for an unknown name.
  [[nodiscard]] const QPixmap& Picture(std::string_view name) const;

  // The living module; throws shared::Error when there is none.
  [[nodiscard]] static const TDataModuleImages& Instance();

 private:
  std::array<QPixmap, kNames.size()> FPictures;
};

}  // namespace surpio::desk
