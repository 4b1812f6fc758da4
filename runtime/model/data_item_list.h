#pragma once
// A named set of data items that a host reads, writes and watches as one.
// Bound to a project, the list reads its items through a read collection of
// the project's communication thread and writes its parameters through a
// write collection there: the project's shared ones, or, read on demand, a
// pair of its own. It owns its items and keeps their undo and redo records.
//
// Host thread only, like the project.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/model/base_object_list.h"
#include "runtime/model/data_item.h"
#include "runtime/model/item_owner.h"
#include "runtime/model/undo_list.h"

namespace surpio::runtime {

class TComThread;
class TProject;

// Read modes of a list.
inline constexpr std::uint8_t kReadModePeriodic = 0;
inline constexpr std::uint8_t kReadModeOnDemand = 1;

// Kinds of the list's undo records.
inline constexpr std::uint8_t kUndoItemAdded = 1;
inline constexpr std::uint8_t kUndoItemChanged = 3;

class TDataItemList : public TBaseObjectList<TDataItem>, public TItemOwner {
 public:
  // (list, position of the item or -1, the four flags of the item's change hook).
  using TItemChangeEvent =
      std::function<void(TDataItemList& sender, int index, bool settingsChanged,
                         bool displayChanged, bool valueChanged, bool minMaxChanged)>;
  // Levels 1 error, 2 warning, 3 communication log, 5 information.
  using TMessageEvent = std::function<void(std::uint8_t level, const std::string& text)>;
  using TUndoEvent = std::function<void(const TUndoItem& item, TListAction action)>;

  // Unbound, periodic, no undo recording.
  TDataItemList();
  // Drops the own collections, unbinds and frees the items, without change
  // notifications or undo records.
  ~TDataItemList() override;

  // ---- Binding (the project calls these) --------------------------------

  [[nodiscard]] TProject* GetProject() const noexcept { return FProject; }
  // Drops the own collections on the old project's thread, binds, and makes
  // own collections on the new project's thread when OwnCollections is set.
  void SetProject(TProject* project);
  [[nodiscard]] bool GetOwnCollections() const noexcept { return FOwnCollections; }
  // Switching off drops the own collections and returns the list to the
  // project's shared collections.
  void SetOwnCollections(bool value);
  // Before the project leaves its thread: the own collections are deleted
  // there (the ids stay until RebindCollections).
  void DetachCollections() { DropOwnCollections(); }
  // After the project moved to another thread: own collections are made
  // there again (in the list's read mode), a list without them takes the
  // project's shared collection ids.
  void RebindCollections();
  [[nodiscard]] const std::string& GetReadCollectionId() const override { return FReadCollectionId; }
  void SetReadCollectionId(std::string id) { FReadCollectionId = std::move(id); }
  [[nodiscard]] const std::string& GetWriteCollectionId() const noexcept {
    return FWriteCollectionId;
  }
  void SetWriteCollectionId(std::string id) { FWriteCollectionId = std::move(id); }

  // ---- Items --------------------------------------------------------------

  // Appends item (not null); with undo recording an "added" record comes
  // first. Its position.
  int AddItem(std::unique_ptr<TDataItem> item);
  // Frees every item, recording no undo.
  void Clear() override;

  // ---- Host operations ----------------------------------------------------

  [[nodiscard]] std::uint8_t GetReadMode() const noexcept { return FReadMode; }
  // 1: read on demand through own collections; any other value: periodic
  // through the project's shared ones.
  void SetReadMode(std::uint8_t mode);
  // Marks the items (TDataItem::TriggerRead) and, for a list read on demand
  // with the read right, queues one read of its collection.
  void TriggerRead(bool flag);
  // Fills the write collection from the parameter items' values; start
  // marks it pending for the worker's next idle pass. Needs the write right.
  void TriggerWrite(bool start);
  void ResetDataReceived();
  // At least one item with a valid symbol, and all of them received data.
  [[nodiscard]] bool GetDataReceived() const;
  void ForceUpdate();

  // ---- The project's periodic step and collection build ------------------

  void UpdateFromCollection(int collectionIndex);
  void AddItemsToReadCollection();
  // Resolves every item's symbol; with notify, one settings notification
  // without item when any changed.
  void ResolveSymbols(bool notify);

  // ---- Undo -------------------------------------------------------------

  [[nodiscard]] bool GetUndoEnabled() const noexcept { return FUndoEnabled; }
  void SetUndoEnabled(bool value) noexcept { FUndoEnabled = value; }
  // A record leaving one list is copied to the other (pop the undo list to
  // revert: the record lands on the redo list).
  [[nodiscard]] TUndoList& UndoList() noexcept { return FUndoList; }
  [[nodiscard]] TUndoList& RedoList() noexcept { return FRedoList; }

  // ---- Events -------------------------------------------------------------

  void SetOnItemChange(TItemChangeEvent event) { FOnItemChange = std::move(event); }
  void SetOnMessage(TMessageEvent event) { FOnMessage = std::move(event); }
  void SetOnUndoChange(TUndoEvent event) { FOnUndoChange = std::move(event); }
  void SetOnRedoChange(TUndoEvent event) { FOnRedoChange = std::move(event); }

  // ---- TItemOwner ---------------------------------------------------------

  [[nodiscard]] TItemProject* GetItemProject() const override;
  [[nodiscard]] int IndexOfItem(const TDataItem& item) const override { return IndexOf(&item); }
  [[nodiscard]] std::string CaptureItemUndo(const TDataItem& item) override;
  void RecordItemChange(TDataItem& item, const std::string& oldText) override;
  void ReportItemMessage(std::uint8_t level, const std::string& text) override;
  // The item moves to another list, which owns it already.
  void ExtractItem(TDataItem& item) override;

  // The change hook of every item.
  void ItemChanged(TDataItem* item, bool settingsChanged, bool displayChanged, bool valueChanged,
                   bool minMaxChanged);

 protected:
  void Notify(TDataItem& item, TListAction action) override;
  // Changes are reported per item only.
  void DoChanged() override {}

 private:
  // The project's thread when the list is bound and the project has one.
  [[nodiscard]] TComThread* Thread() const;
  void CreateOwnCollections();
  void DropOwnCollections();
  void UseProjectCollections();
  void ClearRedo();
  void UndoListNotify(const TUndoItem& item, TListAction action);
  void RedoListNotify(const TUndoItem& item, TListAction action);

  TProject* FProject = nullptr;  // not owned
  std::string FReadCollectionId;
  std::uint8_t FReadMode = kReadModePeriodic;
  bool FUndoEnabled = false;
  std::string FWriteCollectionId;
  TItemChangeEvent FOnItemChange;
  TMessageEvent FOnMessage;
  TUndoEvent FOnRedoChange;
  TUndoEvent FOnUndoChange;
  bool FOwnCollections = false;
  std::int32_t FUndoRecordLock = 0;
  std::int32_t FUndoTransferLock = 0;
  TUndoList FRedoList;
  TUndoList FUndoList;
};

}  // namespace surpio::runtime
