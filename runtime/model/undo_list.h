#pragma once
// Undo and redo records of a data item list and the stack that holds them.
// What a record means (its kind, texts, index and count) is the list's affair.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/model/base_object_list.h"

namespace surpio::runtime {

// One recorded action.
class TUndoItem {
 public:
  // A record with the defaults: group -1, empty texts, index -1, count -1, kind 3.
  TUndoItem() = default;
  TUndoItem(std::uint8_t kind, std::string text1, std::string text2, std::int32_t index,
            std::int32_t count, std::int32_t group);

  [[nodiscard]] std::int32_t Group() const noexcept { return FGroup; }
  [[nodiscard]] const std::string& Text1() const noexcept { return FText1; }
  [[nodiscard]] const std::string& Text2() const noexcept { return FText2; }
  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }
  [[nodiscard]] std::int32_t Count() const noexcept { return FCount; }
  [[nodiscard]] std::uint8_t Kind() const noexcept { return FKind; }

 private:
  std::int32_t FGroup = -1;
  std::string FText1;
  std::string FText2;
  std::int32_t FIndex = -1;
  std::int32_t FCount = -1;
  std::uint8_t FKind = 3;
};

// An owning stack of undo records that numbers the records it creates.
//
// The notification handler runs for every record that enters (kAdded) or
// leaves (kRemoved, kExtracted) the stack, after the stack has changed and
// before a removed record is freed. Destroying the stack frees its records
// without notifications, since the handler's owner may be half destroyed.
class TUndoList {
 public:
  using TNotifyEvent = std::function<void(const TUndoItem& item, TListAction action)>;

  TUndoList() = default;
  TUndoList(const TUndoList&) = delete;
  TUndoList& operator=(const TUndoList&) = delete;

  // Pushes a record numbered GroupCounter, then counts GroupCounter up.
  void Push(std::uint8_t kind, std::int32_t index, std::int32_t count, std::string text1,
            std::string text2);
  // Pushes a copy of record (defaults when null); GroupCounter stays.
  void PushCopy(const TUndoItem* record);
  // Removes and frees the top record; false when the stack is empty.
  bool Pop();
  // Takes the top record out without freeing it; null when the stack is empty.
  [[nodiscard]] std::unique_ptr<TUndoItem> Extract();
  // The top record, owned by the stack; null when the stack is empty.
  [[nodiscard]] const TUndoItem* Peek() const noexcept;
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  // Removes and frees every record, top first.
  void Clear();

  [[nodiscard]] std::int32_t GroupCounter() const noexcept { return FGroupCounter; }
  // Handler for the record notifications; an empty one clears it.
  void SetOnNotify(TNotifyEvent handler) { FOnNotify = std::move(handler); }

 private:
  void Add(std::unique_ptr<TUndoItem> item);
  void Notify(const TUndoItem& item, TListAction action);

  std::vector<std::unique_ptr<TUndoItem>> FItems;  // top is the back
  std::int32_t FGroupCounter = 0;
  TNotifyEvent FOnNotify;
};

}  // namespace surpio::runtime
