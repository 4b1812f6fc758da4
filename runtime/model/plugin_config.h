#pragma once
// Saved configurations of plug-ins: a display name, the plug-in's identifier
// and the plug-in's own configuration text (an XML text the plug-in parses),
// and the owning list of them whose active index picks the one in use.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/model/base_object.h"
#include "runtime/model/base_object_list.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TPluginConfigs;
class TPluginList;

// Change codes that a configuration list sends to its listener.
inline constexpr std::uint8_t kChangeConfigAdded = 12;
inline constexpr std::uint8_t kChangeConfigChanged = 13;
inline constexpr std::uint8_t kChangeConfigRemoved = 14;
inline constexpr std::uint8_t kChangeConfigListChanged = 15;

class TPluginConfig : public TBaseObject {
 public:
  using TChangeEvent = std::function<void(TPluginConfig& sender)>;

  // Named with the runtime's default configuration name; id and text empty.
  TPluginConfig();

  // Copies Name, Id and Config from another TPluginConfig inside one update;
  // any other source is ignored.
  void Assign(const TBaseObject& source) override;
  // Name, Id and Config equal (letter case counts); false for null.
  [[nodiscard]] bool IsEqual(const TPluginConfig* other) const;

  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  void SetName(std::string_view value);
  // Always in identifier form (lower case, "_" for braces and dashes, framed by "_").
  [[nodiscard]] const std::string& Id() const noexcept { return FId; }
  // Converts to identifier form first, then compares.
  void SetId(std::string_view value);
  [[nodiscard]] const std::string& Config() const noexcept { return FConfig; }
  // Throws FormatError, keeping the current text, when value is not empty
  // and does not parse as XML or holds no element: a configuration must
  // always save and come back.
  void SetConfig(std::string_view value);

  // The list that holds this configuration; null for one that stands alone.
  [[nodiscard]] TPluginConfigs* Owner() const noexcept { return FOwner; }
  // Listener of a configuration that stands alone (a project's codec and
  // loader configurations); it hears changes of listed ones too.
  void SetOnChange(TChangeEvent event) { FOnChange = std::move(event); }

  // Reads pc_name, pc_id and pc_config (missing ones keep their value) inside
  // one update. The children of pc_config become the text of a document
  // holding them; no children give an empty text. A text that would not
  // parse again, or would exceed the size limit, keeps the current one.
  void LoadFromXml(const shared::TXmlNode& element);
  // Adds pc_name, pc_id and pc_config holding the elements of the text.
  void SaveToXml(shared::TXmlNode& element) const;

 protected:
  void DoChanged() override;

 private:
  friend class TPluginConfigs;

  std::string FId;
  std::string FConfig;
  std::string FName;
  TPluginConfigs* FOwner = nullptr;
  TChangeEvent FOnChange;
};

// What a configuration list needs of a plug-in to make a configuration for it.
struct TPluginIdentity {
  std::string Description;
  std::string Id;
};

// Description and identifier of every loaded plug-in of the list, in order;
// empty for a null list.
[[nodiscard]] std::vector<TPluginIdentity> LoadedPluginIdentities(const TPluginList* plugins);

class TPluginConfigs : public TBaseObjectList<TPluginConfig> {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;

  TPluginConfigs() = default;
  ~TPluginConfigs() override;

  // Replaces the contents by copies of another TPluginConfigs and copies its
  // active index as it is, inside one update; any other source is ignored.
  void Assign(const TBaseObjectList<TPluginConfig>& source) override;
  // Same count, same active index and pairwise equal configurations.
  [[nodiscard]] bool IsEqual(const TPluginConfigs* other) const;

  // Appends a configuration made through the setters (name, id, text).
  // Throws FormatError for a text that is not XML; nothing is appended then.
  TPluginConfig& AddConfig(std::string_view name, std::string_view id, std::string_view config);
  // One configuration with an empty text per plug-in, in order; the list is
  // not cleared first.
  void AddFromPlugins(std::span<const TPluginIdentity> plugins);
  // The same for every loaded plug-in of a plug-in list.
  void AddFromPlugins(const TPluginList& plugins);

  // First configuration whose Id equals id, both lower-cased; -1 when none.
  // id is not converted to identifier form.
  [[nodiscard]] int IndexOfId(std::string_view id) const;

  // The configuration in use: -1 .. Count()-1.
  [[nodiscard]] std::int32_t ActiveIndex() const noexcept { return FActiveIndex; }
  // Clamps into -1 .. Count()-1; a changed index notifies the list's change.
  void SetActiveIndex(std::int32_t index);
  // The configuration at ActiveIndex; null when it is -1.
  [[nodiscard]] const TPluginConfig* Active() const;

  // Codes 12 to 14 carry the configuration, code 15 the list.
  void SetOnNotify(TNotifyEvent event) { FOnNotify = std::move(event); }

  // Replaces the contents by the plugin_configuration children of element
  // and reads active_index, inside one update; the index is then kept in range.
  void LoadFromXml(const shared::TXmlNode& element);
  // Adds one plugin_configuration per configuration, then active_index.
  void SaveToXml(shared::TXmlNode& element) const;

 protected:
  void Notify(TPluginConfig& item, TListAction action) override;
  void DoChanged() override;

 private:
  friend class TPluginConfig;

  // A configuration's own change (code 13), dropped while the list updates.
  void ItemChanged(TPluginConfig& item);
  void KeepActiveIndexInRange() noexcept;

  std::int32_t FActiveIndex = -1;
  TNotifyEvent FOnNotify;
};

}  // namespace surpio::runtime
