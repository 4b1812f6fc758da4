/*
 * Binds a data item list to a project, owns its items and keeps their undo and redo records. The
 * list stores collection ids, not positions, and looks each position up again on the communication
 * thread when it needs one. Own collections exist only while FOwnCollections is set and a thread
 * is reachable, so each rebinding deletes them on the old thread before any field they depend on
 * changes. The two undo lists feed each other: a record removed from one is copied to the other
 * unless FUndoTransferLock is raised, while FUndoRecordLock stops new records during bulk removal.
 */
#include "runtime/model/data_item_list.h"

#include <utility>

#include "runtime/api/message_table.h"
#include "runtime/kernel/com_collection.h"
#include "runtime/kernel/com_thread.h"
#include "runtime/model/project.h"

namespace surpio::runtime {

TDataItemList::TDataItemList() {
  // The callbacks capture this, so the destructor clears them before the lists are destroyed.
  FRedoList.SetOnNotify(
      [this](const TUndoItem& item, TListAction action) { RedoListNotify(item, action); });
  FUndoList.SetOnNotify(
      [this](const TUndoItem& item, TListAction action) { UndoListNotify(item, action); });
}

TDataItemList::~TDataItemList() {
  BeginUpdate();  // never closed: destruction reports nothing
  // With both locks raised, removing the items adds no undo record and moves none between the
  // lists.
  ++FUndoRecordLock;
  ++FUndoTransferLock;
  // This must come before FProject is cleared: Thread() reaches the thread through FProject.
  DropOwnCollections();
  FProject = nullptr;
  FRedoList.SetOnNotify(nullptr);
  FUndoList.SetOnNotify(nullptr);
  // Items leave with their removed notification, so none keeps this list.
  DestroyItems();
}

// ---- Binding --------------------------------------------------------------------

TComThread* TDataItemList::Thread() const {
  return FProject != nullptr ? FProject->ComThread() : nullptr;
}

TItemProject* TDataItemList::GetItemProject() const { return FProject; }

void TDataItemList::SetProject(TProject* project) {
  // Rebinding to the same project would delete and remake the own collections for nothing.
  if (project == FProject) return;
  // This runs while FProject is still the old project, so the collections are deleted on that
  // project's thread.
  DropOwnCollections();
  FProject = project;
  CreateOwnCollections();
}

void TDataItemList::SetOwnCollections(bool value) {
  if (value == FOwnCollections) return;
  // DropOwnCollections tests FOwnCollections, so only switching off deletes anything; switching on
  // only creates.
  DropOwnCollections();
  FOwnCollections = value;
  CreateOwnCollections();
  // Without collections of its own the list reads and writes through the
  // project's shared ones again, not through the ids it just deleted.
  if (!FOwnCollections) UseProjectCollections();
}

void TDataItemList::RebindCollections() {
  if (FOwnCollections) {
    CreateOwnCollections();
  } else {
    UseProjectCollections();
  }
}

void TDataItemList::CreateOwnCollections() {
  TComThread* thread = Thread();
  if (!FOwnCollections || thread == nullptr) return;
  const std::int32_t systemId = FProject->SystemId();
  // In the list's read mode already: a list switched to on demand before it
  // was bound reads on demand once it is.
  const std::uint8_t mode = FReadMode == kReadModeOnDemand ? kCollectionOnDemand : kCollectionPeriodic;
  // The new collection's position is turned into its id at once, and the list keeps only the id.
  FReadCollectionId = thread->GetReadCollectionId(thread->AddReadCollection(mode, systemId));
  FWriteCollectionId =
      thread->GetWriteCollectionId(thread->AddWriteCollection(kCollectionWrite, systemId));
}

void TDataItemList::DropOwnCollections() {
  TComThread* thread = Thread();
  if (!FOwnCollections || thread == nullptr) return;
  // A missing id gives the index the thread reports for it, which is passed on unchecked.
  thread->DeleteReadCollection(thread->IndexOfReadCollection(FReadCollectionId));
  thread->DeleteWriteCollection(thread->IndexOfWriteCollection(FWriteCollectionId));
}

void TDataItemList::UseProjectCollections() {
  if (FProject == nullptr) return;
  FReadCollectionId = FProject->ReadCollectionId();
  FWriteCollectionId = FProject->WriteCollectionId();
}

// ---- Items ------------------------------------------------------------------------

int TDataItemList::AddItem(std::unique_ptr<TDataItem> item) {
  // A null item is rejected by throwing rather than stored.
  if (!item) throw shared::InvalidArgument("a data item list cannot hold a null item");
  if (FUndoEnabled && FUndoRecordLock <= 0) {
    // A new edit makes the redo records stale.
    ClearRedo();
    // Count() before Add is the position the item will take; the record holds the item's XML as
    // new text with empty old text.
    FUndoList.Push(kUndoItemAdded, Count(), -1, item->SaveToXmlText(), "");
  }
  return Add(std::move(item));
}

void TDataItemList::Clear() {
  ++FUndoRecordLock;
  try {
    TBaseObjectList<TDataItem>::Clear();
  } catch (...) {
    // The lock is restored before rethrowing, so a failed clear does not leave undo recording off.
    --FUndoRecordLock;
    throw;
  }
  --FUndoRecordLock;
}

void TDataItemList::Notify(TDataItem& item, TListAction action) {
  if (action == TListAction::kAdded) {
    // Every change of the item comes back through ItemChanged with the flags from its hook.
    item.SetChangeHook([this](TDataItem& sender, bool settings, bool display, bool value,
                              bool minMax) { ItemChanged(&sender, settings, display, value, minMax); });
    item.SetList(this);
  } else {
    // An item that leaves must not call back into a list that may be gone.
    item.SetChangeHook(nullptr);
    item.SetList(nullptr);
  }
}

void TDataItemList::ExtractItem(TDataItem& item) {
  // The other list holds the item already; this one only lets it go.
  std::unique_ptr<TDataItem> taken = Extract(&item);
  // The pointer is released, not freed, because the receiving list owns the item.
  static_cast<void>(taken.release());
}

void TDataItemList::ItemChanged(TDataItem* item, bool settingsChanged, bool displayChanged,
                                bool valueChanged, bool minMaxChanged) {
  if (!FOnItemChange) return;
  // A null item gives index -1, as ResolveSymbols sends for a settings change of the whole list.
  FOnItemChange(*this, item != nullptr ? IndexOf(item) : -1, settingsChanged, displayChanged,
                valueChanged, minMaxChanged);
}

void TDataItemList::ReportItemMessage(std::uint8_t level, const std::string& text) {
  if (FOnMessage) FOnMessage(level, text);
}

// ---- Host operations --------------------------------------------------------------------

void TDataItemList::SetReadMode(std::uint8_t mode) {
  if (mode == FReadMode) return;
  // This is set before SetOwnCollections so that CreateOwnCollections makes the read collection in
  // the new mode already.
  FReadMode = mode;
  const bool onDemand = mode == kReadModeOnDemand;
  SetOwnCollections(onDemand);
  if (TComThread* thread = Thread()) {
    // For periodic mode this sets the project's shared read collection, which the list uses again.
    thread->SetReadCollectionMode(thread->IndexOfReadCollection(FReadCollectionId),
                                  onDemand ? kCollectionOnDemand : kCollectionPeriodic);
  }
}

void TDataItemList::TriggerRead(bool flag) {
  for (TDataItem& item : *this) item.TriggerRead(flag);
  TComThread* thread = Thread();
  if (thread == nullptr || !FProject->HasRight(kRightRead)) return;
  // A periodic collection is read by the thread anyway, so only on-demand lists queue a read.
  if (thread->GetReadCollectionMode(thread->IndexOfReadCollection(FReadCollectionId)) !=
      kCollectionOnDemand) {
    return;
  }
  auto params = std::make_unique<TTextParams>(FProject->SystemId(), FReadCollectionId);
  // The same collection read waiting already will bring the data. One that
  // runs may have read the device before this request: it does not count.
  if (thread->IsCommandWaiting(TComCommandCode::ccReadCollection, params.get())) return;
  thread->QueueCommand(TComCommandCode::ccReadCollection, std::move(params), false);
}

void TDataItemList::TriggerWrite(bool start) {
  TComThread* thread = Thread();
  if (thread == nullptr || !FProject->HasRight(kRightWrite)) return;
  const int index = thread->IndexOfWriteCollection(FWriteCollectionId);
  if (index < 0) return;
  for (TDataItem& item : *this) {
    if (item.GetUsage() != shared::iuParam) continue;
    if (!item.SymbolValid()) {
      ReportItemMessage(1, res::Format(res::serrdataitemwriteunknown, item.GetFullSymbol(),
                                       item.GetTitle()));
      continue;
    }
    const std::vector<std::uint8_t> bytes = item.GetSampleBytesCopy(0);
    // Unlike reads, write areas carry the bit position and width, so a bit field writes only its
    // own bits.
    thread->AddWriteCollectionArea(
        index,
        shared::MakeAddress(item.GetAddressValue() + static_cast<std::uint32_t>(item.GetAddressOffset()),
                            static_cast<std::uint8_t>(item.GetAddressBitPos()),
                            static_cast<std::uint8_t>(item.GetAddressBitWidth())),
        item.GetTotalSize(), item.GetElementSize(), item.GetBigEndian(), bytes);
  }
  // The collection is optimized once, after every parameter area is in.
  thread->OptimizeWriteCollection(index);
  if (start) thread->SetWriteCollectionPending(thread->IndexOfWriteCollection(FWriteCollectionId));
}

void TDataItemList::ResetDataReceived() {
  for (TDataItem& item : *this) item.ResetDataReceived();
}

// Example: no item with a valid symbol gives false, and so does one valid item without data among
// several.
bool TDataItemList::GetDataReceived() const {
  bool any = false;
  for (const TDataItem& item : *this) {
    if (!item.SymbolValid()) continue;
    if (!item.GetDataReceived()) return false;
    any = true;
  }
  return any;
}

void TDataItemList::ForceUpdate() {
  for (TDataItem& item : *this) item.ForceUpdate();
}

// ---- Periodic step and collection build ----------------------------------------------------

void TDataItemList::UpdateFromCollection(int collectionIndex) {
  for (TDataItem& item : *this) item.UpdateFromCollection(collectionIndex);
}

void TDataItemList::AddItemsToReadCollection() {
  for (TDataItem& item : *this) item.AddToReadCollection();
}

void TDataItemList::ResolveSymbols(bool notify) {
  bool changed = false;
  // ResolveSymbol comes first so that every item is resolved; with the operands swapped, the first
  // change would short-circuit the remaining items.
  for (TDataItem& item : *this) changed = item.ResolveSymbol() || changed;
  if (changed && notify) ItemChanged(nullptr, true, false, false, false);
}

// ---- Undo ----------------------------------------------------------------------------

std::string TDataItemList::CaptureItemUndo(const TDataItem& item) {
  // With undo off there is nothing to keep, and RecordItemChange ignores the text then.
  return FUndoEnabled ? item.SaveToXmlText() : std::string();
}

void TDataItemList::RecordItemChange(TDataItem& item, const std::string& oldText) {
  if (!FUndoEnabled || FUndoRecordLock > 0) return;
  const int index = IndexOf(&item);
  // An item that is not in this list records nothing.
  if (index < 0) return;
  ClearRedo();
  FUndoList.Push(kUndoItemChanged, index, -1, item.SaveToXmlText(), oldText);
}

void TDataItemList::ClearRedo() {
  // The lock keeps the cleared redo records from being copied onto the undo list.
  ++FUndoTransferLock;
  FRedoList.Clear();
  --FUndoTransferLock;
}

void TDataItemList::RedoListNotify(const TUndoItem& item, TListAction action) {
  if (FUndoTransferLock > 0) return;
  // Only removals are copied, so a copy added here does not bounce back. Example: popping the undo
  // list copies the record onto the redo list, whose added notification copies nothing further.
  if (action != TListAction::kAdded) FUndoList.PushCopy(&item);
  if (FOnRedoChange) FOnRedoChange(item, action);
}

void TDataItemList::UndoListNotify(const TUndoItem& item, TListAction action) {
  if (FUndoTransferLock > 0) return;
  // A record removed from the undo list lands on the redo list, which is how undoing makes it
  // redoable.
  if (action != TListAction::kAdded) FRedoList.PushCopy(&item);
  if (FOnUndoChange) FOnUndoChange(item, action);
}

}  // namespace surpio::runtime
