#pragma once
// The owning list every model list derives from: an ordered list of model
// objects with item notifications, update brackets and assignment by copies.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/model/base_object.h"
#include "shared/base/error.h"

namespace surpio::runtime {

// What happened to an item of an owning list or stack; the numbers are fixed.
enum class TListAction : std::uint8_t { kAdded = 0, kRemoved = 1, kExtracted = 2 };

// An owning list of T (a TBaseObject descendant).
//
// Notify(item, action) runs after the list itself has changed: an added item
// is already in the list, a removed or extracted one already out of it. A
// removed item is freed after its notification; an extracted one is handed
// back. A derived list overrides Notify to adopt and release its items.
//
// The base destructor frees remaining items silently, because it can no
// longer reach a derived Notify: a derived list that needs the removed
// notification on destruction calls DestroyItems() in its own destructor.
template <class T>
class TBaseObjectList : public TUpdatable {
  static_assert(std::is_base_of_v<TBaseObject, T>, "list items are model objects");

  template <class V, class It>
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::remove_const_t<V>;
    using difference_type = std::ptrdiff_t;
    using pointer = V*;
    using reference = V&;

    TIterator() = default;
    explicit TIterator(It it) : FIt(it) {}
    V& operator*() const { return **FIt; }
    V* operator->() const { return FIt->get(); }
    TIterator& operator++() {
      ++FIt;
      return *this;
    }
    TIterator operator++(int) {
      TIterator old = *this;
      ++FIt;
      return old;
    }
    bool operator==(const TIterator&) const = default;

   private:
    It FIt{};
  };

  using TStorage = std::vector<std::unique_ptr<T>>;

 public:
  // The "class" whose copies Assign creates: a factory of a new default object.
  using TItemClass = std::unique_ptr<T> (*)();
  using iterator = TIterator<T, typename TStorage::iterator>;
  using const_iterator = TIterator<const T, typename TStorage::const_iterator>;

  // Item class factory for U (T itself or a descendant): CreateAs<TDerived>.
  template <class U>
  static std::unique_ptr<T> CreateAs() {
    return std::make_unique<U>();
  }

  TBaseObjectList() = default;
  ~TBaseObjectList() override = default;

  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }
  [[nodiscard]] bool Empty() const noexcept { return FItems.empty(); }

  // Item at index; throws InvalidArgument outside 0..Count()-1.
  [[nodiscard]] T& operator[](int index) { return *FItems[CheckedIndex(index)]; }
  [[nodiscard]] const T& operator[](int index) const { return *FItems[CheckedIndex(index)]; }

  [[nodiscard]] iterator begin() { return iterator(FItems.begin()); }
  [[nodiscard]] iterator end() { return iterator(FItems.end()); }
  [[nodiscard]] const_iterator begin() const { return const_iterator(FItems.begin()); }
  [[nodiscard]] const_iterator end() const { return const_iterator(FItems.end()); }

  // Position of item, or -1 when it is not in the list (null included).
  [[nodiscard]] int IndexOf(const T* item) const noexcept {
    for (std::size_t i = 0; i < FItems.size(); ++i) {
      if (FItems[i].get() == item) return static_cast<int>(i);
    }
    return -1;
  }

  // Appends item (must not be null), takes ownership and returns its position.
  int Add(std::unique_ptr<T> item) {
    const int index = Count();
    Insert(index, std::move(item));
    return index;
  }

  // Inserts item (must not be null) at index 0..Count() and takes ownership.
  void Insert(int index, std::unique_ptr<T> item) {
    if (!item) throw shared::InvalidArgument("a list cannot hold a null item");
    if (index < 0 || index > Count()) ThrowIndex(index);
    T& added = *item;
    FItems.insert(FItems.begin() + index, std::move(item));
    Notify(added, TListAction::kAdded);
  }

  // Removes and frees the item at index (after the removed notification).
  void Delete(int index) {
    std::unique_ptr<T> item = TakeAt(CheckedIndex(index));
    Notify(*item, TListAction::kRemoved);
  }

  // Removes and frees item; returns its former position, or -1 when absent.
  int Remove(const T* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
    return index;
  }

  // Takes item out without freeing it; null when it is not in the list.
  std::unique_ptr<T> Extract(const T* item) {
    const int index = IndexOf(item);
    if (index < 0) return nullptr;
    std::unique_ptr<T> taken = TakeAt(static_cast<std::size_t>(index));
    Notify(*taken, TListAction::kExtracted);
    return taken;
  }

  // Orders the items by less(const T&, const T&); no notifications.
  template <class Less>
  void Sort(Less less) {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [&less](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
                       return less(std::as_const(*a), std::as_const(*b));
                     });
  }

  // Removes and frees every item inside one update bracket.
  virtual void Clear() {
    WithUpdate([this] { ClearItems(); });
  }

  // Replaces the contents by copies of the source's items, created through the
  // source's item class, inside one update bracket. Assigning a list to
  // itself leaves it as it is.
  virtual void Assign(const TBaseObjectList& source) {
    if (&source == this) return;
    WithUpdate([&] {
      Clear();
      FItemClass = source.FItemClass;
      for (const std::unique_ptr<T>& item : source.FItems) {
        std::unique_ptr<T> copy = FItemClass();
        if (!copy) throw shared::InvalidArgument("item class created no object");
        copy->Assign(*item);
        Add(std::move(copy));
      }
    });
  }

  [[nodiscard]] TItemClass ItemClass() const noexcept { return FItemClass; }
  // itemClass must not be null.
  void SetItemClass(TItemClass itemClass) {
    if (!itemClass) throw shared::InvalidArgument("item class must not be null");
    FItemClass = itemClass;
  }

 protected:
  // Called for every item that enters or leaves the list.
  virtual void Notify(T& /*item*/, TListAction /*action*/) {}

  // Removes and frees every item with the removed notification, outside any
  // bracket of its own (the generic clear underneath Clear()).
  void ClearItems() {
    // Take the items out first: notifications then see an empty list, and an
    // exception still frees the rest.
    TStorage items = std::move(FItems);
    FItems.clear();
    for (std::unique_ptr<T>& item : items) {
      Notify(*item, TListAction::kRemoved);
      item.reset();
    }
  }

  // For a derived list's destructor: opens a bracket that is never closed, so
  // destruction sends no change out of the list, then frees the items with
  // the removed notification.
  void DestroyItems() {
    BeginUpdate();
    ClearItems();
  }

 private:
  std::size_t CheckedIndex(int index) const {
    if (index < 0 || index >= Count()) ThrowIndex(index);
    return static_cast<std::size_t>(index);
  }

  [[noreturn]] void ThrowIndex(int index) const {
    throw shared::InvalidArgument("list index out of bounds (" + std::to_string(index) + " of " +
                                  std::to_string(Count()) + ")");
  }

  std::unique_ptr<T> TakeAt(std::size_t index) {
    std::unique_ptr<T> item = std::move(FItems[index]);
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(index));
    return item;
  }

  TStorage FItems;
  TItemClass FItemClass = &CreateAs<T>;
};

}  // namespace surpio::runtime
