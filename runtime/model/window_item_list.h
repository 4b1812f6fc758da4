#pragma once
// An owning list of window items of one kind: a project's tables, charts,
// desktops or scripts, or a folder item's children. It adopts the items it
// takes, reports their changes with codes 33 to 39 and stores them as XML.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/model/base_object_list.h"
#include "runtime/model/window_item.h"

namespace surpio::runtime {

// Progress kinds of the project group's steps while lists load and save.
inline constexpr std::uint8_t kProgressWindowItemLoaded = 8;
inline constexpr std::uint8_t kProgressWindowItemSaved = 9;

class TWindowItemList : public TBaseObjectList<TWindowItem> {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;
  using TMessageEvent = std::function<void(std::uint8_t level, const std::string& text)>;

  explicit TWindowItemList(std::uint8_t kind = kWindowKindBase) noexcept : FKind(kind) {}
  // Frees the items without sending changes.
  ~TWindowItemList() override;

  [[nodiscard]] std::uint8_t Kind() const noexcept { return FKind; }
  void SetKind(std::uint8_t value) noexcept { FKind = value; }
  // The project (not owned; null when none). Setting it also sets the
  // project of the children of every item below.
  [[nodiscard]] TPartsProject* Project() const noexcept { return FProject; }
  void SetProject(TPartsProject* project);
  // Codes 33 (item added), 34 (item changed), 36 (extracted), 38 (removed)
  // with the item, 39 with the list; a folder's children report through the
  // folder's list.
  void SetOnChange(TNotifyEvent event) { FOnChange = std::move(event); }
  // Messages of the items and their blobs (level 1 for failures).
  void SetOnMessage(TMessageEvent event) { FOnMessage = std::move(event); }

  // True when list is this list or, with recursive, lies inside the children
  // of one of its items at any depth.
  [[nodiscard]] bool Contains(const TWindowItemList* list, bool recursive) const;

  // Inserts item at index, or appends it when index is not within
  // 0..Count()-1: the insertion of TProject.AddWindowItem.
  void InsertOrAppend(std::unique_ptr<TWindowItem> item, int index);

  // Replaces the items by those of node's child elements named by the list's
  // kind name, or "window_item" with an item_type naming the list's kind, in
  // one update bracket. Every child element, taken or not, reports a
  // progress step (caption, kind 8). Nothing for a null node. Throws
  // FormatError for folders nested deeper than kMaxWindowItemDepth.
  void LoadFromXml(const shared::TXmlNode* node, const std::string& caption);
  // Each item reads its desktop from node's child named by its Id.
  void LoadDesktopFromXml(const shared::TXmlNode* node);
  // One element per item, named by the list's kind name, each followed by a
  // progress step (caption, kind 9). Nothing for a null node.
  void SaveToXml(shared::TXmlNode* node, const std::string& caption);
  // One element per item, named by its Id, holding its desktop.
  void SaveDesktopToXml(shared::TXmlNode* node) const;

  // Raises OnChange (when set) with code and object, whether or not the list
  // is updating: the way items and folder children report through the list.
  void RaiseChange(std::uint8_t code, TUpdatable* object);
  // Raises OnMessage when set.
  void RaiseMessage(std::uint8_t level, const std::string& text) const;

 protected:
  void Notify(TWindowItem& item, TListAction action) override;
  void DoChanged() override;

 private:
  friend class TWindowItem;

  void LoadFromXmlAt(const shared::TXmlNode& node, const std::string& caption, int depth);
  // The group's progress step through the project, when there is one.
  void ProgressStep(const std::string& caption, std::uint8_t kind) const;

  TPartsProject* FProject = nullptr;
  std::uint8_t FKind;
  TNotifyEvent FOnChange;
  TMessageEvent FOnMessage;
};

// The element name under which a folder item of kind keeps its children:
// the kind's folder name ("tables", ...), or "window_items" for kinds
// without one.
[[nodiscard]] std::string WindowItemFolderElement(std::uint8_t kind);

}  // namespace surpio::runtime
