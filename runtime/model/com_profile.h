#pragma once
// Communication profiles: how the runtime talks to one target system (driver
// and protocol configurations, target mode, retries, pacing, read cutting),
// and the owning list that groups them by system id with one active profile
// per system id.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/model/base_object.h"
#include "runtime/model/base_object_list.h"
#include "runtime/model/plugin_config.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TComProfiles;
class TPluginList;

// Change codes that a profile list sends to its listener.
inline constexpr std::uint8_t kChangeProfileAdded = 1;
inline constexpr std::uint8_t kChangeProfileChanged = 2;
inline constexpr std::uint8_t kChangeProfileRemoved = 3;
inline constexpr std::uint8_t kChangeProfileListChanged = 4;

// Target modes a profile asks for.
inline constexpr std::uint8_t kTargetModeApplication = 1;
inline constexpr std::uint8_t kTargetModeBootLoader = 2;

// No setter clamps a value: the kernel applies the bounds it needs.
class TComProfile : public TBaseObject {
 public:
  // The defaults, named with the runtime's default profile name; both
  // configuration lists empty.
  TComProfile();
  ~TComProfile() override;

  // Copies every field and both lists from another TComProfile through the
  // setters inside one update; any other source is ignored.
  void Assign(const TBaseObject& source) override;
  // Every field (SystemId included) and both lists equal; false for null.
  [[nodiscard]] bool IsEqual(const TComProfile* other) const;

  [[nodiscard]] bool Active() const noexcept { return FActive; }
  void SetActive(bool value);
  // After a reconnection without valid target information, switch to the
  // profile of the other target mode.
  [[nodiscard]] bool AutoSwitchTargetMode() const noexcept { return FAutoSwitchTargetMode; }
  void SetAutoSwitchTargetMode(bool value);
  // Largest gap in bytes bridged when areas of a read collection merge.
  [[nodiscard]] std::int32_t DataFillIn() const noexcept { return FDataFillIn; }
  void SetDataFillIn(std::int32_t value);
  [[nodiscard]] const std::string& ExpectedTargetName() const noexcept {
    return FExpectedTargetName;
  }
  void SetExpectedTargetName(std::string_view value);
  [[nodiscard]] bool LogCommunication() const noexcept { return FLogCommunication; }
  void SetLogCommunication(bool value);
  // Largest number of bytes of one collection item (one read request).
  [[nodiscard]] std::int32_t MaxCollectionSize() const noexcept { return FMaxCollectionSize; }
  void SetMaxCollectionSize(std::int32_t value);
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  void SetName(std::string_view value);
  [[nodiscard]] bool ReadTargetInfo() const noexcept { return FReadTargetInfo; }
  void SetReadTargetInfo(bool value);
  // Reconnect checks a failed target waits: it is reconnected on check
  // count + 1 (a check runs only after a pass that followed one with plug-in
  // calls); 0 or less switches reconnection off.
  [[nodiscard]] std::int32_t ReconnectCount() const noexcept { return FReconnectCount; }
  void SetReconnectCount(std::int32_t value);
  [[nodiscard]] bool SortAppSegments() const noexcept { return FSortAppSegments; }
  void SetSortAppSegments(bool value);
  // 1 application, 2 boot loader.
  [[nodiscard]] std::uint8_t TargetMode() const noexcept { return FTargetMode; }
  void SetTargetMode(std::uint8_t value);
  // Milliseconds the worker sleeps after each plug-in call.
  [[nodiscard]] std::int32_t ThreadSlowDown() const noexcept { return FThreadSlowDown; }
  void SetThreadSlowDown(std::int32_t value);
  [[nodiscard]] std::int32_t ReadRetryCount() const noexcept { return FReadRetryCount; }
  void SetReadRetryCount(std::int32_t value);
  [[nodiscard]] std::int32_t WriteRetryCount() const noexcept { return FWriteRetryCount; }
  void SetWriteRetryCount(std::int32_t value);
  // Not stored; set by the owning project. Stored without notification.
  [[nodiscard]] std::int32_t SystemId() const noexcept { return FSystemId; }
  void SetSystemId(std::int32_t value) noexcept { FSystemId = value; }

  // Owned; their ActiveIndex is the driver and protocol index in use.
  [[nodiscard]] TPluginConfigs& Drivers() noexcept { return FDrivers; }
  [[nodiscard]] const TPluginConfigs& Drivers() const noexcept { return FDrivers; }
  [[nodiscard]] TPluginConfigs& Protocols() noexcept { return FProtocols; }
  [[nodiscard]] const TPluginConfigs& Protocols() const noexcept { return FProtocols; }

  // The list that holds this profile; null for one that stands alone.
  [[nodiscard]] TComProfiles* Owner() const noexcept { return FOwner; }

  // Reads every stored key straight into its field (missing or unreadable
  // ones keep their value) and, when present, both configuration lists,
  // inside one update. SystemId is not read.
  void LoadFromXml(const shared::TXmlNode& element);
  void SaveToXml(shared::TXmlNode& element) const;

 protected:
  void DoChanged() override;

 private:
  friend class TComProfiles;

  template <class T, class V>
  void Store(T& field, const V& value);

  bool FActive = false;
  bool FAutoSwitchTargetMode = false;
  std::int32_t FDataFillIn = 3;
  TPluginConfigs FDrivers;
  std::string FExpectedTargetName;
  bool FLogCommunication = false;
  std::int32_t FMaxCollectionSize = 512;
  std::string FName;
  TComProfiles* FOwner = nullptr;
  TPluginConfigs FProtocols;
  bool FReadTargetInfo = true;
  std::int32_t FReconnectCount = 10;
  bool FSortAppSegments = true;
  std::uint8_t FTargetMode = kTargetModeApplication;
  std::int32_t FThreadSlowDown = 0;
  std::int32_t FReadRetryCount = 5;
  std::int32_t FWriteRetryCount = 5;
  std::int32_t FSystemId = 0;
};

// Profiles of any number of system ids in one order. "The profiles of system
// id s" are those whose SystemId is s, in list order; a negative s means all
// profiles. Positions count only the profiles of s.
class TComProfiles : public TBaseObjectList<TComProfile> {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;

  TComProfiles() = default;
  ~TComProfiles() override;

  // The first active profile of s; null when none is active.
  [[nodiscard]] TComProfile* GetActive(std::int32_t systemId) const;
  // Position of GetActive among the profiles of s; -1 when none.
  [[nodiscard]] int GetActiveIndex(std::int32_t systemId) const;
  // Activates the profile at position of s and deactivates the other
  // profiles of s, in one update; a position out of range deactivates all.
  void SetActiveIndex(std::int32_t systemId, int position);
  // Activates the first profile of s with that target mode; false, with
  // nothing changed, when there is none.
  bool ActivateByTargetMode(std::int32_t systemId, std::uint8_t mode);
  [[nodiscard]] int CountOf(std::int32_t systemId) const;
  // The profile at position of s; null out of range.
  [[nodiscard]] TComProfile* GetProfile(std::int32_t systemId, int position) const;
  // Position of the first profile of s with that target mode; -1 when none.
  [[nodiscard]] int IndexOfTargetMode(std::int32_t systemId, std::uint8_t mode) const;
  // Deletes the profiles of s (all of them for a negative s) in one update.
  void DeleteSystem(std::int32_t systemId);
  // Every profile takes the system id, in one update, without profile notifications.
  void SetSystemId(std::int32_t systemId);

  // Replaces the list by one active "Application" profile of target mode 1
  // with one configuration per loaded driver and protocol plug-in (either
  // list may be null).
  void ResetToDefault(const TPluginList* drivers, const TPluginList* protocols);
  void ResetToDefault(std::span<const TPluginIdentity> drivers,
                      std::span<const TPluginIdentity> protocols);
  // Replaces the profiles of s by copies of the source's profiles of s (all
  // profiles for a negative s), in one update. Copying a list onto itself
  // leaves it as it is.
  void AssignSystem(const TComProfiles& source, std::int32_t systemId);
  // Same number of profiles of s and those pairwise equal by position.
  [[nodiscard]] bool IsEqual(const TComProfiles* other, std::int32_t systemId) const;

  // Codes 1 to 3 carry the profile, code 4 the list.
  void SetOnNotify(TNotifyEvent event) { FOnNotify = std::move(event); }

  // When parent has a communication_profiles child: replaces the list by its
  // profiles; an active_index element there activates by position over all
  // profiles read so far. Without the child nothing changes.
  void LoadFromXml(const shared::TXmlNode& parent);
  // Adds communication_profiles with one communication_profile per profile.
  void SaveToXml(shared::TXmlNode& parent) const;

 protected:
  void Notify(TComProfile& item, TListAction action) override;
  void DoChanged() override;

 private:
  friend class TComProfile;

  // A profile's change (code 2).
  void ItemNotify(std::uint8_t code, TComProfile& item);

  TNotifyEvent FOnNotify;
};

}  // namespace surpio::runtime
