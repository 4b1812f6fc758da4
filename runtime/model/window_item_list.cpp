/*
 * Implements the window-item list. Items that are added are attached to the list, and items that
 * are removed or extracted are detached. Each of these actions either reports a change code at
 * once or, inside an update bracket, only marks the list changed. Loading clears the list and
 * builds one item per accepted child element, with one progress step through the project for every
 * element. Saving writes one element per item, and desktop data is matched to items by their Id.
 */
#include "runtime/model/window_item_list.h"

#include "runtime/model/parts_project.h"
#include "shared/base/window_item_names.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// The generic element name of an item, whose item_type names its kind.
constexpr std::string_view kGenericElement = "window_item";

}  // namespace

std::string WindowItemFolderElement(std::uint8_t kind) {
  std::string name = shared::WindowKindFolderName(kind);
  return name.empty() ? std::string("window_items") : name;
}

TWindowItemList::~TWindowItemList() { DestroyItems(); }

void TWindowItemList::SetProject(TPartsProject* project) {
  FProject = project;
  // Each child list sets the project on its own items' children in turn, so the project reaches
  // every depth.
  for (TWindowItem& item : *this) item.Children().SetProject(project);
}

bool TWindowItemList::Contains(const TWindowItemList* list, bool recursive) const {
  if (list == this) return true;
  if (!recursive) return false;
  for (const TWindowItem& item : *this) {
    if (item.Children().Contains(list, true)) return true;
  }
  return false;
}

void TWindowItemList::InsertOrAppend(std::unique_ptr<TWindowItem> item, int index) {
  // With 3 items, index 2 inserts before the last item, while index 3 or -1 appends.
  if (index >= 0 && index < Count()) {
    Insert(index, std::move(item));
  } else {
    Add(std::move(item));
  }
}

void TWindowItemList::RaiseChange(std::uint8_t code, TUpdatable* object) {
  if (FOnChange) FOnChange(code, object);
}

void TWindowItemList::RaiseMessage(std::uint8_t level, const std::string& text) const {
  if (FOnMessage) FOnMessage(level, text);
}

void TWindowItemList::Notify(TWindowItem& item, TListAction action) {
  std::uint8_t code = kChangeWindowItemAdded;
  if (action == TListAction::kAdded) {
    // The list that holds the item is its owner, whatever its kind.
    item.AttachTo(this);
  } else {
    code = action == TListAction::kRemoved ? kChangeWindowItemRemoved : kChangeWindowItemExtracted;
  }
  // Outside an update bracket the item is reported with its code; inside one, Changed is called
  // instead.
  if (NotUpdating()) {
    RaiseChange(code, &item);
  } else {
    Changed();
  }
  // Detaching after the report lets an OnChange handler still see the item attached to this list
  // while it leaves.
  if (action != TListAction::kAdded) item.AttachTo(nullptr);
}

void TWindowItemList::DoChanged() { RaiseChange(kChangeWindowItemListChanged, this); }

void TWindowItemList::ProgressStep(const std::string& caption, std::uint8_t kind) const {
  if (FProject != nullptr) FProject->ProgressStep(caption, kind, 0);
}

void TWindowItemList::LoadFromXml(const shared::TXmlNode* node, const std::string& caption) {
  if (node != nullptr) LoadFromXmlAt(*node, caption, 0);
}

void TWindowItemList::LoadFromXmlAt(const shared::TXmlNode& node, const std::string& caption,
                                    int depth) {
  // The clear and every add run in one update bracket, so Notify marks the list changed instead of
  // reporting each item on its own.
  WithUpdate([&] {
    Clear();
    const std::string kindName = shared::WindowKindToName(FKind);
    for (const shared::TXmlNode& element : node.Children()) {
      const shared::TXmlNode* type = element.Children().NodeByName("item_type");
      const std::uint8_t kind = type != nullptr
                                    ? shared::WindowKindFromName(type->GetValue(), kWindowKindBase)
                                    : kWindowKindBase;
      // An element named by the kind name is taken whatever its item_type says; a generic element
      // is taken only when its item_type matches the list's kind.
      const bool accepted = (element.Name() == kGenericElement && kind == FKind) ||
                            (!kindName.empty() && element.Name() == kindName);
      if (accepted) {
        auto created = std::make_unique<TWindowItem>();
        created->SetKind(FKind);
        TWindowItem& item = *created;
        // The item is added before it loads, so it is already attached while it reads its element;
        // the reference stays valid because ownership moves, not the object.
        Add(std::move(created));
        item.LoadFromXmlAt(element, caption, depth);
      }
      // Steps are counted per child element, so their number follows the XML, not the number of
      // items taken.
      ProgressStep(caption, kProgressWindowItemLoaded);
    }
  });
}

void TWindowItemList::SaveToXml(shared::TXmlNode* node, const std::string& caption) {
  if (node == nullptr) return;
  std::string name = shared::WindowKindToName(FKind);
  // Kinds without a name use the generic element, which loading accepts only with a matching
  // item_type.
  if (name.empty()) name = kGenericElement;
  for (TWindowItem& item : *this) {
    item.SaveToXml(&node->Children().Add(name), caption);
    ProgressStep(caption, kProgressWindowItemSaved);
  }
}

void TWindowItemList::LoadDesktopFromXml(const shared::TXmlNode* node) {
  if (node == nullptr) return;
  for (TWindowItem& item : *this) {
    item.LoadDesktopFromXml(node->Children().NodeByName(item.Id()));
  }
}

void TWindowItemList::SaveDesktopToXml(shared::TXmlNode* node) const {
  if (node == nullptr) return;
  for (const TWindowItem& item : *this) {
    item.SaveDesktopToXml(&node->Children().Add(item.Id()));
  }
}

}  // namespace surpio::runtime
