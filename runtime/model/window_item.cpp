/*
 * Implements a window item whose setters store a value and call Changed only on a real difference.
 * Changes and messages from the item's child list are passed on to the list that holds the item.
 * SetOwnerList takes the item out of its old list and picks the list of its kind as the new owner.
 * Loading and saving write or read the item's elements, and a folder recurses into its child list
 * instead of handling contents and the blob.
 */
#include "runtime/model/window_item.h"

#include "runtime/model/blob_item.h"
#include "runtime/model/parts_project.h"
#include "runtime/model/window_item_list.h"
#include "shared/base/error.h"
#include "shared/base/item_id.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

constexpr shared::TWindowItemVisibility kInitialVisibility =
    shared::VisibilityBit(shared::wvDeveloperAdmin) | shared::VisibilityBit(shared::wvDeveloper);

// A null or empty element counts as absent, so an element with no children leaves the item's
// matching data as it was.
bool HasChildElements(const shared::TXmlNode* node) {
  return node != nullptr && node->Children().Count() > 0;
}

}  // namespace

TWindowItem::TWindowItem()
    : FBlob(std::make_unique<TBlobItem>(this)),
      FId(shared::NewItemId()),
      FChildren(std::make_unique<TWindowItemList>(kWindowKindBase)),
      FVisibility(kInitialVisibility),
      FContents(std::make_unique<shared::TXmlNode>()),
      FDesktop(std::make_unique<shared::TXmlNode>()) {
  FChildren->SetOnMessage(
      [this](std::uint8_t level, const std::string& text) { ReportMessage(level, text); });
  // Child changes are passed on only while this item is outside an update bracket and has an owner
  // list. During LoadFromXml they are dropped, and the bracket's single notification at the end
  // stands for them.
  FChildren->SetOnChange([this](std::uint8_t code, TUpdatable* object) {
    if (NotUpdating() && FOwnerList != nullptr) FOwnerList->RaiseChange(code, object);
  });
}

// The callbacks capture this, so they are cleared before FChildren is destroyed after the body,
// when the item is already partly torn down.
TWindowItem::~TWindowItem() {
  FChildren->SetOnMessage(nullptr);
  FChildren->SetOnChange(nullptr);
}

template <class T>
void TWindowItem::Store(T& field, const T& value) {
  if (field == value) return;
  field = value;
  Changed();
}

void TWindowItem::SetCaption(std::string_view value) { Store(FCaption, std::string(value)); }

void TWindowItem::SetFolder(bool value) {
  if (FFolder == value) return;
  FFolder = value;
  // A folder's visibility is fixed, so it is neither saved nor loaded from then on.
  if (value) {
    FVisibilityFixed = true;
  } else {
    FChildren->Clear();
  }
  Changed();
}

void TWindowItem::SetId(std::string_view value) { Store(FId, shared::ToFileSafeItemId(value)); }

void TWindowItem::SetSaveBlobContents(bool value) { Store(FSaveBlobContents, value); }

void TWindowItem::SetVisibility(shared::TWindowItemVisibility value) { Store(FVisibility, value); }

void TWindowItem::SetKind(std::uint8_t value) {
  // No Changed is raised here; the child list takes the same kind so that nested items follow it.
  FKind = value;
  FChildren->SetKind(value);
}

TPartsProject* TWindowItem::Project() const noexcept {
  return FOwnerList != nullptr ? FOwnerList->Project() : nullptr;
}

void TWindowItem::ReportMessage(std::uint8_t level, const std::string& text) const {
  if (FOwnerList != nullptr) FOwnerList->RaiseMessage(level, text);
}

void TWindowItem::DoChanged() {
  if (FOwnerList != nullptr) FOwnerList->RaiseChange(kChangeWindowItemChanged, this);
}

void TWindowItem::AttachTo(TWindowItemList* list) {
  FOwnerList = list;
  FChildren->SetProject(list != nullptr ? list->Project() : nullptr);
}

std::unique_ptr<TWindowItem> TWindowItem::SetOwnerList(TWindowItemList* list) {
  if (list == FOwnerList) return nullptr;
  TWindowItemList* target = nullptr;
  if (list != nullptr) {
    // An item of kind 4 moved towards a kind-6 list that has a project lands in that project's
    // kind-4 list. Without a project, target stays null and the item ends up detached.
    if (FKind == list->Kind()) {
      target = list;
    } else if (list->Project() != nullptr) {
      target = list->Project()->WindowListOfKind(FKind);
    }
  }
  // An item inside its own folder would own itself.
  if (target != nullptr && FChildren->Contains(target, true)) {
    throw shared::InvalidArgument("a window item cannot move into its own folder");
  }
  std::unique_ptr<TWindowItem> taken;
  // Extract runs before AttachTo, while FOwnerList still names the list that holds the item.
  if (FOwnerList != nullptr) taken = FOwnerList->Extract(this);
  AttachTo(target);
  return taken;
}

void TWindowItem::LoadFromXml(const shared::TXmlNode* node, const std::string& caption) {
  if (node != nullptr) LoadFromXmlAt(*node, caption, 0);
}

void TWindowItem::LoadFromXmlAt(const shared::TXmlNode& node, const std::string& caption,
                                int depth) {
  WithUpdate([&] {
    SetId(node.ReadString("item_id", FId));
    SetCaption(node.ReadString("item_caption", FCaption));
    SetFolder(node.ReadBool("item_folder", FFolder));
    if (!FVisibilityFixed) {
      const std::string text = node.ReadString("visibility", shared::VisibilityToText(FVisibility));
      // The developer-administrator bit is always added, so loaded text cannot hide the item from
      // that role.
      SetVisibility(shared::TextToVisibility(text) |
                    shared::VisibilityBit(shared::wvDeveloperAdmin));
    }
    if (FFolder) {
      const shared::TXmlNode* children = node.Children().NodeByName(WindowItemFolderElement(FKind));
      if (children == nullptr) children = node.Children().NodeByName("window_items");
      // This return leaves only the lambda, so WithUpdate still closes the bracket. A folder never
      // reads contents or blob elements.
      if (!HasChildElements(children)) return;
      // The top item is depth 0, so children are loaded down to depth 64, and a folder at depth 64
      // that has children throws.
      if (depth + 1 > kMaxWindowItemDepth) {
        throw shared::FormatError("window item folders are nested deeper than " +
                                  std::to_string(kMaxWindowItemDepth) + " levels");
      }
      FChildren->LoadFromXmlAt(*children, caption, depth + 1);
      return;
    }
    const shared::TXmlNode* contents = node.Children().NodeByName("item_contents");
    if (HasChildElements(contents)) FContents->Children().AddCopies(contents->Children());
    // The flag is read before the blob check so that the check uses the loaded value.
    SetSaveBlobContents(node.ReadBool("item_save_blobcontents", FSaveBlobContents));
    const shared::TXmlNode* blob = node.Children().NodeByName("item_blobcontents");
    if (FSaveBlobContents && HasChildElements(blob)) FBlob->LoadFromXml(blob);
  });
}

void TWindowItem::SaveToXml(shared::TXmlNode* node, const std::string& caption) {
  if (node == nullptr) return;
  shared::TXmlNodeList& out = node->Children();
  out.Add("item_id").SetValue(FId);
  out.Add("item_caption").SetValue(FCaption);
  out.Add("item_folder").SetAsBoolean(FFolder);
  // Skipped when fixed, matching LoadFromXmlAt, which does not read it then.
  if (!FVisibilityFixed) out.Add("visibility").SetValue(shared::VisibilityToText(FVisibility));
  if (FFolder) {
    FChildren->SaveToXml(&out.Add(WindowItemFolderElement(FKind)), caption);
    return;
  }
  out.Add("item_contents").Children().AddCopies(FContents->Children());
  out.Add("item_save_blobcontents").SetAsBoolean(FSaveBlobContents);
  // An empty blob writes no element, and loading then keeps whatever blob the item already has.
  if (FSaveBlobContents && !FBlob->IsEmpty()) FBlob->SaveToXml(&out.Add("item_blobcontents"));
}

void TWindowItem::LoadDesktopFromXml(const shared::TXmlNode* node) {
  if (node == nullptr) return;
  // As in LoadFromXmlAt, a folder's desktop data lives only in its children.
  if (FFolder) {
    const shared::TXmlNode* children = node->Children().NodeByName(WindowItemFolderElement(FKind));
    if (HasChildElements(children)) FChildren->LoadDesktopFromXml(children);
    return;
  }
  const shared::TXmlNode* desktop = node->Children().NodeByName("item_desktop");
  if (HasChildElements(desktop)) FDesktop->Children().AddCopies(desktop->Children());
}

void TWindowItem::SaveDesktopToXml(shared::TXmlNode* node) const {
  if (node == nullptr) return;
  if (FFolder) {
    FChildren->SaveDesktopToXml(&node->Children().Add(WindowItemFolderElement(FKind)));
    return;
  }
  node->Children().Add("item_desktop").Children().AddCopies(FDesktop->Children());
}

}  // namespace surpio::runtime
