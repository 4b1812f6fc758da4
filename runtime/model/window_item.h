#pragma once
// A window that a host shows for a project (a table, chart, desktop, script,
// the terminal): identifier, caption, the roles that see it, the host's
// window contents and desktop placement as XML subtrees, and optional raw
// byte contents. A folder item groups child items instead of holding contents.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/model/base_object.h"
#include "shared/base/visibility.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TBlobItem;
class TPartsProject;
class TWindowItemList;

// Window kinds (shared/base/window_item_names.h names them).
inline constexpr std::uint8_t kWindowKindBase = 0;
inline constexpr std::uint8_t kWindowKindTable = 4;
inline constexpr std::uint8_t kWindowKindChart = 5;
inline constexpr std::uint8_t kWindowKindDesktop = 6;
inline constexpr std::uint8_t kWindowKindTerminal = 8;
inline constexpr std::uint8_t kWindowKindScript = 9;

// Change codes of window items and their lists.
inline constexpr std::uint8_t kChangeWindowItemAdded = 33;
inline constexpr std::uint8_t kChangeWindowItemChanged = 34;
inline constexpr std::uint8_t kChangeWindowItemExtracted = 36;
inline constexpr std::uint8_t kChangeWindowItemRemoved = 38;
inline constexpr std::uint8_t kChangeWindowItemListChanged = 39;

// Deepest nesting of folders that loading from XML accepts (files are
// outside input).
inline constexpr int kMaxWindowItemDepth = 64;

class TWindowItem : public TBaseObject {
 public:
  // Kind 0, a new Id, empty caption and contents, not a folder, seen by
  // developers and developer administrators, no owner list.
  TWindowItem();
  ~TWindowItem() override;

  // Assign copies nothing (the base operation).

  // Reads the item from the element of its list, inside one update bracket
  // (one change notification at the end). Missing elements keep their value;
  // contents and desktop children are appended to what the item holds.
  // Nothing for a null node. caption goes with the progress steps of child
  // lists. Throws FormatError for folders nested deeper than kMaxWindowItemDepth.
  void LoadFromXml(const shared::TXmlNode* node, const std::string& caption);
  void LoadDesktopFromXml(const shared::TXmlNode* node);
  // Appends the item's elements to node (a side file of the blob is written
  // here). Nothing for a null node.
  void SaveToXml(shared::TXmlNode* node, const std::string& caption);
  void SaveDesktopToXml(shared::TXmlNode* node) const;

  [[nodiscard]] TBlobItem& Blob() noexcept { return *FBlob; }
  [[nodiscard]] const TBlobItem& Blob() const noexcept { return *FBlob; }
  [[nodiscard]] const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(std::string_view value);
  [[nodiscard]] bool Folder() const noexcept { return FFolder; }
  // true also fixes the visibility; false frees the children.
  void SetFolder(bool value);
  [[nodiscard]] const std::string& Id() const noexcept { return FId; }
  // Stores the text in item-id form restricted to 0-9, a-z and "_"
  // (ToFileSafeItemId), since the Id names the blob's side file.
  void SetId(std::string_view value);
  [[nodiscard]] TWindowItemList* OwnerList() const noexcept { return FOwnerList; }
  // Moves the item towards list: takes it out of its current list (not
  // freed) and makes OwnerList list itself for an item of list's kind, else
  // list's project's list of the item's kind (none when there is neither).
  // The item is not inserted: the caller adds the returned item to
  // OwnerList(). Returns the item taken out of its previous list, which the
  // caller now owns; null when it was in none (or list is its OwnerList
  // already, which changes nothing). Throws InvalidArgument when the list
  // that would take it lies inside the item's own children.
  [[nodiscard]] std::unique_ptr<TWindowItem> SetOwnerList(TWindowItemList* list);
  [[nodiscard]] bool SaveBlobContents() const noexcept { return FSaveBlobContents; }
  void SetSaveBlobContents(bool value);
  [[nodiscard]] TWindowItemList& Children() noexcept { return *FChildren; }
  [[nodiscard]] const TWindowItemList& Children() const noexcept { return *FChildren; }
  [[nodiscard]] shared::TWindowItemVisibility Visibility() const noexcept { return FVisibility; }
  void SetVisibility(shared::TWindowItemVisibility value);
  // The visibility is neither stored nor loaded; set without notification.
  [[nodiscard]] bool VisibilityFixed() const noexcept { return FVisibilityFixed; }
  void SetVisibilityFixed(bool value) noexcept { FVisibilityFixed = value; }
  // The host's window contents (children of item_contents).
  [[nodiscard]] shared::TXmlNode& Contents() noexcept { return *FContents; }
  [[nodiscard]] const shared::TXmlNode& Contents() const noexcept { return *FContents; }
  // The host's desktop placement (children of item_desktop).
  [[nodiscard]] shared::TXmlNode& Desktop() noexcept { return *FDesktop; }
  [[nodiscard]] const shared::TXmlNode& Desktop() const noexcept { return *FDesktop; }
  [[nodiscard]] std::uint8_t Kind() const noexcept { return FKind; }
  // Stores the kind in the item and its Children list, without notification.
  void SetKind(std::uint8_t value);

  // The project of OwnerList; null without one.
  [[nodiscard]] TPartsProject* Project() const noexcept;
  // A message through OwnerList's OnMessage (nowhere without an owner list).
  void ReportMessage(std::uint8_t level, const std::string& text) const;

 protected:
  void DoChanged() override;

 private:
  friend class TWindowItemList;

  void LoadFromXmlAt(const shared::TXmlNode& node, const std::string& caption, int depth);
  // The owner list, set by the lists' notifications; Children follow its project.
  void AttachTo(TWindowItemList* list);
  template <class T>
  void Store(T& field, const T& value);

  std::unique_ptr<TBlobItem> FBlob;
  std::string FCaption;
  bool FFolder = false;
  std::string FId;
  TWindowItemList* FOwnerList = nullptr;
  bool FSaveBlobContents = false;
  std::unique_ptr<TWindowItemList> FChildren;
  shared::TWindowItemVisibility FVisibility;
  bool FVisibilityFixed = false;
  std::unique_ptr<shared::TXmlNode> FContents;
  std::unique_ptr<shared::TXmlNode> FDesktop;
  std::uint8_t FKind = kWindowKindBase;
};

}  // namespace surpio::runtime
