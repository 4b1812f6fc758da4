/*
 * Entries keep a file path, and debug-information entries also a mode byte and a link flag; they
 * copy, compare, load and save these. Each setter calls Changed() only when the value differs.
 * Changed() ends in DoChanged, which hands the entry to its owner list, so the list decides what
 * to report. Moving an entry between lists goes through SetOwnerList, which extracts it from the
 * old list and passes its ownership to the caller.
 */
#include "runtime/model/file_entry.h"

#include "runtime/model/file_list.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

void TFileEntry::Assign(const TBaseObject& source) {
  if (const auto* entry = dynamic_cast<const TFileEntry*>(&source)) SetFilePath(entry->FFilePath);
}

bool TFileEntry::IsEqual(const TFileEntry* other) const {
  return other != nullptr && other->FFilePath == FFilePath;
}

void TFileEntry::LoadFromXml(const shared::TXmlNode* node) {
  // ReadString gets the current path as its fallback, so a missing element keeps it; the field is
  // written directly, so no change is sent.
  if (node != nullptr) FFilePath = node->ReadString("file_path", FFilePath);
}

void TFileEntry::SaveToXml(shared::TXmlNode* node) const {
  if (node != nullptr) node->Children().Add("file_path").SetValue(FFilePath);
}

void TFileEntry::SetFilePath(std::string_view value) {
  if (FFilePath == value) return;
  FFilePath = value;
  Changed();
}

std::unique_ptr<TFileEntry> TFileEntry::SetOwnerList(TFileList* list) {
  if (list == FOwnerList) return nullptr;
  std::unique_ptr<TFileEntry> taken;
  if (FOwnerList != nullptr) taken = FOwnerList->Extract(this);
  // Set after Extract, because the old list's removal notification clears FOwnerList; in the other
  // order it would end up null.
  FOwnerList = list;
  return taken;
}

void TFileEntry::DoChanged() {
  if (FOwnerList != nullptr) FOwnerList->EntryChanged(*this);
}

void TDebugInfoFileEntry::Assign(const TBaseObject& source) {
  const auto* entry = dynamic_cast<const TDebugInfoFileEntry*>(&source);
  if (entry == nullptr) return;
  WithUpdate([&] {
    TFileEntry::Assign(*entry);
    SetMode(entry->FMode);
    SetLink(entry->FLink);
  });
}

bool TDebugInfoFileEntry::IsEqual(const TFileEntry* other) const {
  const auto* entry = dynamic_cast<const TDebugInfoFileEntry*>(other);
  return TFileEntry::IsEqual(other) && entry != nullptr && entry->FLink == FLink &&
         entry->FMode == FMode;
}

void TDebugInfoFileEntry::LoadFromXml(const shared::TXmlNode* node) {
  if (node == nullptr) return;
  WithUpdate([&] {
    TFileEntry::LoadFromXml(node);
    // The mask keeps the low byte: a stored 257 loads as 1.
    SetMode(static_cast<std::uint8_t>(node->ReadInteger("mode", FMode) & 0xFF));
    SetLink(node->ReadBool("link", FLink));
  });
}

void TDebugInfoFileEntry::SaveToXml(shared::TXmlNode* node) const {
  if (node == nullptr) return;
  TFileEntry::SaveToXml(node);
  node->Children().Add("mode").SetAsInteger(FMode);
  node->Children().Add("link").SetAsInteger(FLink ? 1 : 0);
}

void TDebugInfoFileEntry::SetLink(bool value) {
  if (FLink == value) return;
  FLink = value;
  Changed();
}

void TDebugInfoFileEntry::SetMode(std::uint8_t value) {
  if (FMode == value) return;
  FMode = value;
  Changed();
}

}  // namespace surpio::runtime
