/*
 * Keeps plug-in configuration entries and the list that owns them. Each entry holds a name, an
 * item id and an XML text, and the list keeps an active index. An entry reports changes to its
 * owning list through ItemChanged and to its own listener. The list reports additions, removals
 * and whole-list changes through FOnNotify with change codes. Configuration text is checked on set
 * and on load, so every held text parses and can be saved again. Assign and the loads run inside
 * WithUpdate, and DoChanged sends notices only while NotUpdating() holds.
 */
#include "runtime/model/plugin_config.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "runtime/api/message_table.h"
#include "runtime/kernel/plugin_list.h"
#include "shared/base/ascii_case.h"
#include "shared/base/error.h"
#include "shared/base/item_id.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// A configuration text must come back from a save: the parser takes it and
// it holds an element (or it is empty). Throws FormatError otherwise.
void CheckConfigText(std::string_view text) {
  // An empty text is accepted and means the entry has no configuration.
  if (text.empty()) return;
  shared::TXml probe;
  probe.SetText(text);
  if (probe.Nodes().Count() == 0 && shared::Xml::SkipSpaces(text)) {
    throw shared::FormatError("plug-in configuration holds no XML element");
  }
}

// The children of a pc_config element as the text of a document holding
// them; empty without children. Some damaged elements read in but are
// written back in a form the parser refuses, or grow past the size limit
// once indented: none then, so that every held text copies and saves again.
std::optional<std::string> ConfigTextOf(const shared::TXmlNode& config) {
  // No children gives an empty string, which is a valid value; nullopt is kept for a text that
  // cannot be held.
  if (config.HasNoChildren()) return std::string();
  try {
    shared::TXml document;
    // The children are copied into a fresh document so they are written as a standalone text, and
    // CheckConfigText then parses that text again.
    document.Nodes().AddCopies(config.Children());
    std::string text = document.GetText();
    CheckConfigText(text);
    return text;
  } catch (const shared::Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<TPluginIdentity> LoadedPluginIdentities(const TPluginList* plugins) {
  std::vector<TPluginIdentity> loaded;
  // A null list yields no identities. Otherwise only entries whose plug-in is present and loaded
  // contribute, in list order, with their cached description and id.
  if (plugins == nullptr) return loaded;
  for (int i = 0; i < plugins->Count(); ++i) {
    const plugin_host::TPlugin* plugin = (*plugins)[i].Plugin();
    if (plugin != nullptr && plugin->Loaded()) {
      loaded.push_back({plugin->GetCachedDescription(), plugin->GetCachedId()});
    }
  }
  return loaded;
}

// ---- TPluginConfig ------------------------------------------------------

TPluginConfig::TPluginConfig() : FName(res::Text(res::spluginconfigdefaultname)) {}

void TPluginConfig::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TPluginConfig*>(&source);
  // Sources of other types and self-assignment are ignored; the setters notify only for fields
  // that really differ.
  if (other == nullptr || other == this) return;
  WithUpdate([&] {
    SetName(other->FName);
    SetId(other->FId);
    SetConfig(other->FConfig);
  });
}

bool TPluginConfig::IsEqual(const TPluginConfig* other) const {
  // Only name, id and configuration text are compared; owner and listener are not, and null never
  // matches.
  return other != nullptr && other->FName == FName && other->FId == FId &&
         other->FConfig == FConfig;
}

void TPluginConfig::SetName(std::string_view value) {
  if (value == FName) return;
  FName.assign(value);
  Changed();
}

void TPluginConfig::SetId(std::string_view value) {
  // The value is converted to item-id form before comparing, so two spellings with the same id
  // form do not count as a change.
  std::string id = shared::ToItemId(value);
  if (id == FId) return;
  FId = std::move(id);
  Changed();
}

void TPluginConfig::SetConfig(std::string_view value) {
  if (value == FConfig) return;
  // CheckConfigText runs before the assignment: a FormatError leaves FConfig and the listeners
  // untouched.
  CheckConfigText(value);
  FConfig.assign(value);
  Changed();
}

void TPluginConfig::DoChanged() {
  if (!NotUpdating()) return;
  // The owning list is told first, then the entry's own listener.
  if (FOwner != nullptr) FOwner->ItemChanged(*this);
  if (FOnChange) FOnChange(*this);
}

void TPluginConfig::LoadFromXml(const shared::TXmlNode& element) {
  WithUpdate([&] {
    // The current values serve as defaults, so a missing pc_name or pc_id keeps them.
    SetName(element.ReadString("pc_name", FName));
    SetId(element.ReadString("pc_id", FId));
    if (const shared::TXmlNode* config = element.Children().NodeByName("pc_config")) {
      std::optional<std::string> text = ConfigTextOf(*config);
      // SetConfig is bypassed because ConfigTextOf has already checked the text; nullopt keeps the
      // old configuration.
      if (text && *text != FConfig) {
        FConfig = std::move(*text);
        Changed();
      }
    }
  });
}

void TPluginConfig::SaveToXml(shared::TXmlNode& element) const {
  element.Children().Add("pc_name").SetValue(FName);
  element.Children().Add("pc_id").SetValue(FId);
  shared::TXmlNode& config = element.Children().Add("pc_config");
  // An empty configuration is saved as an empty pc_config element, which loads back as the empty
  // string.
  if (FConfig.empty()) return;
  // Only texts that parse are ever held; should one still fail, this entry
  // is saved empty rather than stopping the whole save.
  try {
    shared::TXml document;
    document.SetText(FConfig);
    config.Children().AddCopies(document.Nodes());
  } catch (const shared::FormatError&) {
    // Clear drops any copies already added before the parse failed.
    config.Children().Clear();
  }
}

// ---- TPluginConfigs -----------------------------------------------------

TPluginConfigs::~TPluginConfigs() { DestroyItems(); }

void TPluginConfigs::Assign(const TBaseObjectList<TPluginConfig>& source) {
  const auto* other = dynamic_cast<const TPluginConfigs*>(&source);
  if (other == nullptr || other == this) return;
  WithUpdate([&] {
    // The base Assign copies the items; the active index is then copied directly and counts as a
    // change only when it differs.
    TBaseObjectList<TPluginConfig>::Assign(source);
    if (FActiveIndex != other->FActiveIndex) {
      FActiveIndex = other->FActiveIndex;
      Changed();
    }
  });
}

bool TPluginConfigs::IsEqual(const TPluginConfigs* other) const {
  // Lists are equal only with the same count, the same active index and equal entries in the same
  // order.
  if (other == nullptr || other->Count() != Count() || other->FActiveIndex != FActiveIndex) {
    return false;
  }
  for (int i = 0; i < Count(); ++i) {
    if (!(*this)[i].IsEqual(&(*other)[i])) return false;
  }
  return true;
}

TPluginConfig& TPluginConfigs::AddConfig(std::string_view name, std::string_view id,
                                         std::string_view config) {
  // The entry is built and checked before Add, so a FormatError from SetConfig leaves the list
  // unchanged and the entry is freed.
  auto item = std::make_unique<TPluginConfig>();
  item->SetName(name);
  item->SetId(id);
  item->SetConfig(config);
  TPluginConfig& added = *item;
  Add(std::move(item));
  return added;
}

void TPluginConfigs::AddFromPlugins(std::span<const TPluginIdentity> plugins) {
  // Each plug-in gets an entry named by its description, with its id and an empty configuration.
  for (const TPluginIdentity& plugin : plugins) AddConfig(plugin.Description, plugin.Id, "");
}

void TPluginConfigs::AddFromPlugins(const TPluginList& plugins) {
  AddFromPlugins(LoadedPluginIdentities(&plugins));
}

int TPluginConfigs::IndexOfId(std::string_view id) const {
  for (int i = 0; i < Count(); ++i) {
    // The id is matched ignoring ASCII case; the first match wins, and -1 means none.
    if (shared::SameTextIgnoreAsciiCase((*this)[i].Id(), id)) return i;
  }
  return -1;
}

void TPluginConfigs::SetActiveIndex(std::int32_t index) {
  // With 3 entries, 7 becomes 2 and -5 becomes -1; with none, every index becomes -1, since
  // Count() - 1 is never below -1.
  index = std::clamp(index, -1, Count() - 1);
  if (index == FActiveIndex) return;
  FActiveIndex = index;
  Changed();
}

const TPluginConfig* TPluginConfigs::Active() const {
  // Gives null for -1 and also for an index left out of range.
  if (FActiveIndex < 0 || FActiveIndex >= Count()) return nullptr;
  return &(*this)[FActiveIndex];
}

void TPluginConfigs::KeepActiveIndexInRange() noexcept {
  // Unlike SetActiveIndex this turns -1 into 0 when entries exist: with 2 entries, -1 becomes 0
  // and 5 becomes 1.
  FActiveIndex = Count() == 0 ? -1 : std::clamp(FActiveIndex, 0, Count() - 1);
}

// The owner is set before the notice and cleared after it, so listeners see an owned entry in both
// cases. While an update is open, one list change is recorded instead of a notice per entry.
void TPluginConfigs::Notify(TPluginConfig& item, TListAction action) {
  KeepActiveIndexInRange();
  const bool added = action == TListAction::kAdded;
  if (added) item.FOwner = this;
  if (!NotUpdating()) {
    Changed();
  } else if (FOnNotify) {
    FOnNotify(added ? kChangeConfigAdded : kChangeConfigRemoved, &item);
  }
  if (!added) item.FOwner = nullptr;
}

void TPluginConfigs::ItemChanged(TPluginConfig& item) {
  // Entry-level notices are dropped while an update is open.
  if (NotUpdating() && FOnNotify) FOnNotify(kChangeConfigChanged, &item);
}

void TPluginConfigs::DoChanged() {
  if (FOnNotify) FOnNotify(kChangeConfigListChanged, this);
}

void TPluginConfigs::LoadFromXml(const shared::TXmlNode& element) {
  WithUpdate([&] {
    // The list is cleared first, so a load replaces the entries rather than adding to them.
    Clear();
    for (const shared::TXmlNode& child : element.Children()) {
      // Children are matched by exact name, and any other child is skipped.
      if (child.Name() == "plugin_configuration") {
        auto item = std::make_unique<TPluginConfig>();
        item->LoadFromXml(child);
        Add(std::move(item));
      } else if (child.Name() == "active_index") {
        // A text that does not convert to an integer keeps the current index.
        const std::optional<std::int32_t> value = shared::Xml::TextToInteger(child.GetValue());
        if (value && *value != FActiveIndex) {
          FActiveIndex = *value;
          Changed();
        }
      }
    }
    // The index is brought into range only after all children are read, because active_index may
    // come before or after the entries: active_index 5 with 2 entries becomes 1, and with none it
    // becomes -1.
    const std::int32_t before = FActiveIndex;
    KeepActiveIndexInRange();
    if (FActiveIndex != before) Changed();
  });
}

void TPluginConfigs::SaveToXml(shared::TXmlNode& element) const {
  for (const TPluginConfig& config : *this) {
    config.SaveToXml(element.Children().Add("plugin_configuration"));
  }
  // The index is written after the entries, but the load does not depend on this order.
  element.Children().Add("active_index").SetAsInteger(FActiveIndex);
}

}  // namespace surpio::runtime
