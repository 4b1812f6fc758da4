/*
 * Reads and writes configuration files of the item lists through the desktop XML wrapper. Open
 * loads the file and checks its root. It then builds a plan of TItemAssign entries from the main
 * list, the older keys and the statistics list before any item is touched. It records each planned
 * item's current value, applies the plan in order, and on the first refused value puts the
 * recorded values back in reverse before throwing. Text and Save share Build, which writes the
 * older keys, then one element per titled item of each list, then scales the day statistics.
 */
#include "desktop/shell/files/config_file.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "desktop/binding/data_item_list.h"
#include "desktop/binding/qv_data_item.h"
#include "desktop/binding/value_forms.h"
#include "desktop/shell/forms/file_dialog_shell.h"
#include "desktop/shell/items/legacy.h"
#include "desktop/shell/language/message_table.h"
#include "shared/base/error.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/text/pascal_format.h"
#include "shared/xml/xml.h"

namespace surpio::desk {

namespace {

using shared::TXml;
using shared::TXmlNode;
using shared::TXmlVariant;

// Lowercases ASCII letters only, whatever the locale: "FwVersionString" becomes "fwversionstring",
// the form in which element names are looked up.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The whole text must parse as a base-10 integer: "12" gives 12, while "12a", "", " 12", "+12" or
// a number beyond int64 give 0.
std::int64_t IntegerOrZero(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The main list's first item of a title: the window's own and those its
// pages registered.
TItemFinder Finder(TDataItemList& list) {
  // The lambda holds a reference to list, so the finder must not outlive it; it returns the first
  // item whose title matches, or null.
  return [&list](std::string_view title) -> TQVDataItem* {
    for (std::int32_t i = 0; i < list.Count(); ++i)
      if (list.Item(i).GetTitle() == title) return &list.Item(i);
    return nullptr;
  };
}

// Single items (count below 2) use integer access when they are enumerations and value text
// otherwise; multi-value items are ASCII text or go through the dotted helpers.
TItemAssign::TKind KindOf(TQVDataItem& item) {
  if (item.GetCount() < 2)
    return item.GetDataType() == shared::qv::kDataTypeEnumeration ? TItemAssign::TKind::Int
                                                                  : TItemAssign::TKind::ValueText;
  return item.GetFormat() == shared::qv::kFormatAscii ? TItemAssign::TKind::Text
                                                      : TItemAssign::TKind::Dotted;
}

// The four format codes whose text is treated as dates and times rather than as decimals.
bool IsTimeFormat(std::int32_t format) {
  return format == shared::qv::kFormatDate || format == shared::qv::kFormatTime ||
         format == shared::qv::kFormatDateTime || format == shared::qv::kFormatHMS;
}

// Uses the same kind choice as planning, so a saved element reads back through the matching
// setter; only value text is turned into the file's "." form.
std::string FileText(TQVDataItem& item) {
  switch (KindOf(item)) {
    case TItemAssign::TKind::Int:
      return std::to_string(item.GetValueAsInt());
    case TItemAssign::TKind::ValueText:
      return TConfigFile::ToFileText(item.GetValueAsText(), item.GetFormat(),
                                     TConfigFile::RuntimeRadix());
    case TItemAssign::TKind::Text:
      return Helpers::GetItemText(item);
    case TItemAssign::TKind::Dotted:
      return Helpers::ItemToIPText(item);
  }
  // Reached by no kind; keeps every path returning.
  return {};
}

// The elements of one list that the file sets, in list order; true when
// the file has an element of any item of the list, set or not.
bool PlanList(const TXmlNode& root, TDataItemList& list, bool disconnected,
              std::vector<TItemAssign>& plan) {
  bool any = false;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    TQVDataItem& item = list.Item(i);
    const std::string title = item.GetTitle();
    // Untitled items have no element and are never written, so they are skipped here too.
    if (title.empty()) continue;
    const std::string key = Lower(title);
    const TXmlNode* node = root.Children().NodeByName(key);
    if (node == nullptr) continue;
    // Set before the skips below, so a file holding only skipped elements still counts as a
    // configuration.
    any = true;
    if (key.find("weavio") != std::string::npos && !disconnected) continue;
    // The device's own permissions and version are never the file's.
    if (key == "dkversion" || (key == "fwversionstring" && !disconnected)) continue;
    // Text starts as the raw element value; Int stays zero except for integer items.
    TItemAssign assign{&item, title, KindOf(item), node->GetValue(), 0};
    // "7" gives 7, while "x" gives 0.
    if (assign.Kind == TItemAssign::TKind::Int) assign.Int = IntegerOrZero(assign.Text);
    // Converted while planning, so every conversion is done before the first item is set: with
    // radix ',' "1.5" becomes "1,5".
    if (assign.Kind == TItemAssign::TKind::ValueText)
      assign.Text =
          TConfigFile::FromFileText(assign.Text, item.GetFormat(), TConfigFile::RuntimeRadix());
    plan.push_back(std::move(assign));
  }
  return any;
}

// Sets one item through the setter of its kind; a throwing setter makes Open roll back.
void Apply(const TItemAssign& assign) {
  TQVDataItem& item = *assign.Item;
  switch (assign.Kind) {
    case TItemAssign::TKind::Int:
      item.SetValueAsInt(assign.Int);
      break;
    case TItemAssign::TKind::ValueText:
      item.SetValueAsText(assign.Text);
      break;
    case TItemAssign::TKind::Text:
      Helpers::SetItemText(item, assign.Text);
      break;
    case TItemAssign::TKind::Dotted:
      Helpers::IPTextToItem(item, assign.Text);
      break;
  }
}

// What the item holds now, in the form the file would set it; read and
// put back through the same calls, so a refused file leaves it as it was.
TItemAssign Current(const TItemAssign& assign) {
  // Keeps the item, element and kind, so applying it uses the same setter as the planned change.
  TItemAssign now{assign.Item, assign.Element, assign.Kind, {}, 0};
  TQVDataItem& item = *assign.Item;
  switch (assign.Kind) {
    case TItemAssign::TKind::Int:
      now.Int = item.GetValueAsInt();
      break;
    case TItemAssign::TKind::ValueText:
      now.Text = item.GetValueAsText();
      break;
    case TItemAssign::TKind::Text:
      now.Text = Helpers::GetItemText(item);
      break;
    case TItemAssign::TKind::Dotted:
      now.Text = Helpers::ItemToIPText(item);
      break;
  }
  return now;
}

}  // namespace

void TConfigFile::PrepareDialog(TFileDialogShell& dialog) {
  dialog.Filter = QString::fromStdString(
      shared::PascalFormat(Message(TMsg::FltConfiguration), "Surpio Tesk", kExtension, kExtension));
  dialog.DefaultExt = QString::fromLatin1(kExtension);
}

// For time formats every non-digit becomes a separator: "." before the first space and ":" after
// it. For example, "1/2 3-4" becomes "1.2 3:4", and for a time-only format "1,2" becomes "1:2".
std::string TConfigFile::ToFileText(std::string text, std::int32_t format, char radix) {
  if (IsTimeFormat(format)) {
    // Date fields joined by ".", time fields by ":", whatever the locale's.
    bool inTime = format == shared::qv::kFormatTime || format == shared::qv::kFormatHMS;
    for (char& c : text) {
      if (c == ' ') {
        inTime = true;
      } else if (c < '0' || c > '9') {
        c = inTime ? ':' : '.';
      }
    }
    return text;
  }
  // With radix ',' "3,25" is written "3.25"; with radix '.' the text is unchanged.
  if (radix != '.')
    for (char& c : text)
      if (c == radix) c = '.';
  return text;
}

std::string TConfigFile::FromFileText(std::string text, std::int32_t format, char radix) {
  // The runtime reads "dd.mm.yyyy" and ":" times on every locale.
  if (IsTimeFormat(format) || radix == '.') return text;
  // Reverse of ToFileText for numbers: with radix ',' "3.25" becomes "3,25".
  for (char& c : text)
    if (c == '.') c = radix;
  return text;
}

char TConfigFile::RuntimeRadix() {
  // As the runtime works it out when it loads.
  static const char radix = [] {
    locale_t loc = newlocale(LC_ALL_MASK, "", nullptr);
    if (loc == nullptr) return '.';
    const char* text = nl_langinfo_l(RADIXCHAR, loc);
    const char found = text != nullptr && text[0] == ',' ? ',' : '.';
    // Freed only after the character has been copied, since text points into the locale.
    freelocale(loc);
    return found;
  }();
  return radix;
}

bool TConfigFile::Open(const std::string& path, const TConfigLists& lists) {
  TXml document(TXmlVariant::Desktop);
  // A syntax error throws here, before any item is touched.
  document.LoadFromFile(path);
  TXmlNode* root = document.Nodes().NodeByName(kRoot);
  // A settings file or an empty root holds no configuration.
  if (root == nullptr || root->Children().NodeByName("device_drivers") != nullptr ||
      root->Children().Count() == 0)
    return false;

  const bool older = TLegacy::IsOlderFile(*root);
  // Works on the loaded tree before any element is read, so planning sees the changed values.
  TLegacy::ScaleDayStatsForOpen(*root);
  std::vector<TItemAssign> plan;
  bool items = false;
  // items records whether a list has any element at all; plan holds only the elements that will be
  // set.
  if (lists.Main != nullptr) items = PlanList(*root, *lists.Main, lists.Disconnected, plan);
  // Older keys are appended after the main list's elements, so they are set later.
  if (older && lists.Main != nullptr) TLegacy::ReadOlderKeys(*root, Finder(*lists.Main), plan);
  if (lists.Stat != nullptr && PlanList(*root, *lists.Stat, lists.Disconnected, plan)) items = true;
  // A file without an element of either list and without an older key applies nothing; one whose
  // elements were all skipped still returns true.
  if (!items && plan.empty()) return false;

  std::vector<TItemAssign> before;
  before.reserve(plan.size());
  // Every current value is read before the first is set, so the rollback restores the values from
  // before the open.
  for (const TItemAssign& assign : plan) before.push_back(Current(assign));
  for (std::size_t i = 0; i < plan.size(); ++i) {
    try {
      Apply(plan[i]);
    } catch (const std::exception& e) {
      // k runs from i-1 down to 0, undoing in reverse order of setting; a failure while undoing is
      // swallowed so the remaining items are still restored.
      for (std::size_t k = i; k-- > 0;) {
        try {
          Apply(before[k]);
        } catch (const std::exception&) {
          // It held the runtime's own value; nothing better to put back.
        }
      }
      // Names the element as the list titles it, followed by the runtime's reason.
      throw shared::Error(shared::PascalFormat("%s: %s", plan[i].Element, std::string(e.what())));
    }
  }
  // Only for older files, after every value is in place.
  if (older && lists.AfterOlderFile && lists.Main != nullptr)
    lists.AfterOlderFile(Finder(*lists.Main));
  return true;
}

namespace {

void Build(TXml& document, const TConfigLists& lists) {
  document.SetEncoding("UTF-8");
  TXmlNode& root = document.Nodes().Add(TConfigFile::kRoot);
  const auto write = [&root](TDataItemList* list) {
    if (list == nullptr) return;
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      TQVDataItem& item = list->Item(i);
      const std::string title = item.GetTitle();
      if (title.empty()) continue;
      // Each titled item is written with its title's case, without the skips opening makes.
      root.Children().Add(title).SetValue(FileText(item));
    }
  };
  // Written ahead of the list elements.
  if (lists.Main != nullptr) TLegacy::WriteOlderKeys(root, Finder(*lists.Main));
  write(lists.Main);
  write(lists.Stat);
  // After both lists: opening converts every day energy element back,
  // whichever list it came from.
  TLegacy::ScaleDayStatsForSave(root);
}

}  // namespace

// Builds the same document as Save, returned as text instead of written to a file.
std::string TConfigFile::Text(const TConfigLists& lists) {
  TXml document(TXmlVariant::Desktop);
  Build(document, lists);
  return document.GetText();
}

void TConfigFile::Save(const std::string& path, const TConfigLists& lists) {
  TXml document(TXmlVariant::Desktop);
  Build(document, lists);
  document.SaveToFile(path);
}

}  // namespace surpio::desk
