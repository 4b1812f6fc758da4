#pragma once
// Configuration files (".spz"): the items of the main list and of the
// statistics page's own list, one element per item title, plus the keys of
// the older file layout. Opening is all or nothing: the whole file is read
// and every value worked out first; a value the runtime refuses puts every
// item set before it back and names its element. Files use "." decimals
// whatever the locale. GUI thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/shell/items/legacy.h"

namespace surpio::desk {

class TDataItemList;
class TFileDialogShell;

struct TConfigLists {
  TDataItemList* Main = nullptr;
  TDataItemList* Stat = nullptr;  // null when the page has none
  bool Disconnected = false;      // only then "weavio" items and the firmware text apply
  // Runs after an older file's values were applied (its schedule counts).
  std::function<void(const TItemFinder& find)> AfterOlderFile;
};

class TConfigFile {
 public:
  static constexpr const char* kRoot = "surpio_tesk_settings";
  static constexpr const char* kExtension = "spz";

  // The open and save dialogs' filter and extension for these files (the
  // filter from the message table).
  static void PrepareDialog(TFileDialogShell& dialog);

  // Applies the file; false (nothing applied) when it holds no
  // configuration. Throws shared::FormatError for a syntax error and
  // shared::Error naming the element of a refused value; nothing stays
  // applied then either.
  static bool Open(const std::string& path, const TConfigLists& lists);
  // The file's text for the lists as they are now.
  [[nodiscard]] static std::string Text(const TConfigLists& lists);
  // Writes Text(); throws shared::IoError.
  static void Save(const std::string& path, const TConfigLists& lists);

  // The runtime writes numbers and dates in the locale of the environment
  // (its decimal separator radix); files always hold "." decimals and
  // "dd.mm.yyyy hh:nn:ss". format is the item's display format code.
  [[nodiscard]] static std::string ToFileText(std::string text, std::int32_t format, char radix);
  [[nodiscard]] static std::string FromFileText(std::string text, std::int32_t format, char radix);
  // The decimal separator the runtime uses: the environment locale's.
  [[nodiscard]] static char RuntimeRadix();
};

}  // namespace surpio::desk
