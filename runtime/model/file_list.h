#pragma once
// A project's list of application files or of debug-information files, with
// a default entry. The entry class is chosen by the project: the list creates
// its entries (when loading or copying) through its item class.

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/model/base_object_list.h"
#include "runtime/model/file_entry.h"

namespace surpio::runtime {

class TPartsProject;

class TFileList : public TBaseObjectList<TFileEntry> {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;

  // Entries of itemClass, e.g. CreateAs<TDebugInfoFileEntry>; no default.
  explicit TFileList(TItemClass itemClass = &CreateAs<TFileEntry>);
  // Frees the entries without sending changes.
  ~TFileList() override;

  // From a TFileList only, in one update: copies of its entries (of its item
  // class), then its DefaultFile (kept within the entries).
  void Assign(const TBaseObjectList<TFileEntry>& source) override;
  // The first entry whose FilePath names the same file as path (SamePath:
  // "/" and "\" count the same); -1 when none does.
  [[nodiscard]] int IndexOfPath(std::string_view path) const;
  // Replaces the entries by the file_entry children of node and reads
  // default_file (kept within the entries), in one update. Nothing for a
  // null node.
  void LoadFromXml(const shared::TXmlNode* node);
  // One file_entry element per entry, then default_file. Nothing for a null node.
  void SaveToXml(shared::TXmlNode* node) const;

  // Index of the default entry: -1 for an empty list, else within 0..Count()-1.
  // An entry added or removed before it keeps the default on the same entry;
  // when the default entry itself goes, the default stays at its index
  // (the last entry when it was the last).
  [[nodiscard]] int DefaultFile() const noexcept { return FDefaultFile; }
  // Nothing for an empty list or the current index; else the index (kept
  // within the entries) and code 7 for the previous and the new default entry.
  void SetDefaultFile(int index);

  [[nodiscard]] TPartsProject* Project() const noexcept { return FProject; }
  void SetProject(TPartsProject* project) noexcept { FProject = project; }
  // Codes 6 (added), 7 (changed, and the default moved), 8 (removed or
  // extracted) with the entry, 9 with the list; sent only while the list is
  // not updating.
  void SetOnChange(TNotifyEvent event) { FOnChange = std::move(event); }

 protected:
  void Notify(TFileEntry& entry, TListAction action) override;
  void DoChanged() override;

 private:
  friend class TFileEntry;

  void EntryChanged(TFileEntry& entry);
  // Sets DefaultFile without notification and remembers its entry.
  void SetDefaultQuietly(int index);

  int FDefaultFile = -1;
  // The entry at FDefaultFile; null when there is none.
  TFileEntry* FDefaultEntry = nullptr;
  TPartsProject* FProject = nullptr;
  TNotifyEvent FOnChange;
};

}  // namespace surpio::runtime
