/*
 * Implements the undo stack. Push builds a record stamped with the current GroupCounter and then
 * counts it up, while PushCopy adds a copy without numbering. Pop, Extract and Clear take records
 * off the back. Every entry passes through Add and every exit through Notify, so the handler sees
 * each record once on the way in and once on the way out, each time while the record still exists.
 */
#include "runtime/model/undo_list.h"

#include <utility>

namespace surpio::runtime {

TUndoItem::TUndoItem(std::uint8_t kind, std::string text1, std::string text2, std::int32_t index,
                     std::int32_t count, std::int32_t group)
    : FGroup(group),
      FText1(std::move(text1)),
      FText2(std::move(text2)),
      FIndex(index),
      FCount(count),
      FKind(kind) {}

void TUndoList::Push(std::uint8_t kind, std::int32_t index, std::int32_t count, std::string text1,
                     std::string text2) {
  Add(std::make_unique<TUndoItem>(kind, std::move(text1), std::move(text2), index, count,
                                  FGroupCounter));
  // Counted up only after Add has notified, so the handler sees GroupCounter still equal to the
  // new record's group; e.g. counter 4 gives a record of group 4, then the counter becomes 5.
  ++FGroupCounter;
}

void TUndoList::PushCopy(const TUndoItem* record) {
  Add(record != nullptr ? std::make_unique<TUndoItem>(*record) : std::make_unique<TUndoItem>());
}

bool TUndoList::Pop() {
  if (FItems.empty()) return false;
  std::unique_ptr<TUndoItem> item = std::move(FItems.back());
  FItems.pop_back();
  Notify(*item, TListAction::kRemoved);
  return true;
}

std::unique_ptr<TUndoItem> TUndoList::Extract() {
  if (FItems.empty()) return nullptr;
  std::unique_ptr<TUndoItem> item = std::move(FItems.back());
  FItems.pop_back();
  Notify(*item, TListAction::kExtracted);
  return item;
}

const TUndoItem* TUndoList::Peek() const noexcept {
  return FItems.empty() ? nullptr : FItems.back().get();
}

void TUndoList::Clear() {
  // Take the records out first, so a handler that pushes elsewhere (or here)
  // cannot disturb the walk, and an exception still frees the rest.
  std::vector<std::unique_ptr<TUndoItem>> items = std::move(FItems);
  FItems.clear();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    Notify(**it, TListAction::kRemoved);
    it->reset();
  }
}

void TUndoList::Add(std::unique_ptr<TUndoItem> item) {
  // The reference is taken before the move, because item is empty after push_back while the record
  // keeps its address.
  const TUndoItem& added = *item;
  FItems.push_back(std::move(item));
  Notify(added, TListAction::kAdded);
}

void TUndoList::Notify(const TUndoItem& item, TListAction action) {
  if (FOnNotify) FOnNotify(item, action);
}

}  // namespace surpio::runtime
