/*
 * The list keeps a default index and a pointer to the entry at it. Notify runs on each addition or
 * removal, finds that entry again so the index follows it, and sets or clears the entry's owner.
 * FOnChange gets per-entry codes only while NotUpdating() holds; otherwise Changed() is called,
 * whose DoChanged sends code 9 for the whole list. Assign and LoadFromXml rebuild the entries
 * inside WithUpdate.
 */
#include "runtime/model/file_list.h"

#include <algorithm>

#include "shared/base/paths.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

TFileList::TFileList(TItemClass itemClass) { SetItemClass(itemClass); }

TFileList::~TFileList() { DestroyItems(); }

void TFileList::Assign(const TBaseObjectList<TFileEntry>& source) {
  const auto* list = dynamic_cast<const TFileList*>(&source);
  if (list == nullptr || list == this) return;
  WithUpdate([&] {
    TBaseObjectList<TFileEntry>::Assign(*list);
    // Guarded by Empty() because std::clamp needs its lower bound 0 not above Count() - 1.
    if (!Empty()) SetDefaultFile(std::clamp(list->FDefaultFile, 0, Count() - 1));
  });
}

int TFileList::IndexOfPath(std::string_view path) const {
  for (int i = 0; i < Count(); ++i) {
    if (shared::SamePath((*this)[i].FilePath(), path)) return i;
  }
  return -1;
}

void TFileList::LoadFromXml(const shared::TXmlNode* node) {
  if (node == nullptr) return;
  WithUpdate([&] {
    Clear();
    for (const shared::TXmlNode& element : node->Children()) {
      if (element.Name() == "file_entry") {
        // Adding the first entry moves DefaultFile from -1 to 0.
        std::unique_ptr<TFileEntry> entry = ItemClass()();
        entry->LoadFromXml(&element);
        Add(std::move(entry));
      } else if (element.Name() == "default_file") {
        // Text that is no integer keeps the current default.
        const int value = shared::Xml::TextToInteger(element.GetValue()).value_or(FDefaultFile);
        const int last = Count() - 1;
        // min and max keep the bounds ordered before any entry has been read (-1..0); with three
        // entries a value of 7 becomes 2.
        SetDefaultQuietly(std::clamp(value, std::min(0, last), std::max(0, last)));
      }
    }
  });
}

void TFileList::SaveToXml(shared::TXmlNode* node) const {
  if (node == nullptr) return;
  for (const TFileEntry& entry : *this) entry.SaveToXml(&node->Children().Add("file_entry"));
  node->Children().Add("default_file").SetAsInteger(FDefaultFile);
}

void TFileList::SetDefaultQuietly(int index) {
  FDefaultFile = index;
  FDefaultEntry = index >= 0 && index < Count() ? &(*this)[index] : nullptr;
}

void TFileList::SetDefaultFile(int index) {
  if (Empty() || index == FDefaultFile) return;
  const int previous = FDefaultFile;
  SetDefaultQuietly(std::clamp(index, 0, Count() - 1));
  // previous is -1 when there was no default, so it is checked before use.
  if (previous >= 0 && previous < Count()) EntryChanged((*this)[previous]);
  EntryChanged((*this)[FDefaultFile]);
}

void TFileList::EntryChanged(TFileEntry& entry) {
  if (!NotUpdating()) {
    Changed();
  } else if (FOnChange) {
    FOnChange(kChangeFileChanged, &entry);
  }
}

void TFileList::Notify(TFileEntry& entry, TListAction action) {
  // The default follows its entry when another one comes or goes before it.
  int index = FDefaultFile;
  // Example: the default is 2 on entry C; inserting an entry at 0 moves C to 3, and IndexOf gives
  // 3. When C itself is removed, index stays 2, and the clamp below takes the last entry if 2 is
  // now past the end.
  const bool defaultLeaves = action != TListAction::kAdded && &entry == FDefaultEntry;
  if (FDefaultEntry != nullptr && !defaultLeaves) {
    const int at = IndexOf(FDefaultEntry);
    if (at >= 0) index = at;
  }
  SetDefaultQuietly(Empty() ? -1 : std::clamp(index, 0, Count() - 1));

  std::uint8_t code = kChangeFileRemoved;
  if (action == TListAction::kAdded) {
    entry.FOwnerList = this;
    code = kChangeFileAdded;
  }
  if (!NotUpdating()) {
    Changed();
  } else if (FOnChange) {
    FOnChange(code, &entry);
  }
  // Cleared only after the callback, so a handler of code 8 still sees the entry's list.
  if (action != TListAction::kAdded) entry.FOwnerList = nullptr;
}

void TFileList::DoChanged() {
  if (FOnChange) FOnChange(kChangeFileListChanged, this);
}

}  // namespace surpio::runtime
