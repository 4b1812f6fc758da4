/*
 * Keeps the communication settings of each target system and the list that groups them by system
 * id. Every profile setter goes through Store, which raises Changed only when the value really
 * differs; a change to either configuration list reaches the same Changed through the lambda set
 * in the constructor. Outside an update, a profile's DoChanged passes the change to its owning
 * list's ItemNotify, and the list's Notify sets and clears the profile's owner as profiles are
 * added and removed. Every position-based query of the list counts only the profiles that OfSystem
 * accepts for the given system id.
 */
#include "runtime/model/com_profile.h"

#include <memory>
#include <optional>
#include <vector>

#include "runtime/api/message_table.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// A negative system id matches every profile, so -1 turns each query into one over the whole list;
// any other value matches only profiles with that SystemId.
bool OfSystem(const TComProfile& profile, std::int32_t systemId) noexcept {
  return systemId < 0 || profile.SystemId() == systemId;
}

}  // namespace

// ---- TComProfile --------------------------------------------------------

TComProfile::TComProfile() : FName(res::Text(res::scomprofiledefaultname)) {
  // Any change of a configuration list is a change of the profile. Going
  // through Changed keeps one made inside the profile's own update.
  const auto listChanged = [this](std::uint8_t /*code*/, TUpdatable* /*object*/) { Changed(); };
  // The lambda captures this, so the lists call back into this profile for as long as they hold
  // it.
  FDrivers.SetOnNotify(listChanged);
  FProtocols.SetOnNotify(listChanged);
}

// The callbacks are cleared first, so that any notification the member lists raise while they are
// torn down after this body cannot reach Changed on a profile whose destructor has already run.
TComProfile::~TComProfile() {
  FDrivers.SetOnNotify(nullptr);
  FProtocols.SetOnNotify(nullptr);
}

// V may differ from T (a string_view stored into a string); comparing first means setting an equal
// value raises no Changed and so no notification.
template <class T, class V>
void TComProfile::Store(T& field, const V& value) {
  if (field == value) return;
  field = value;
  Changed();
}

void TComProfile::SetActive(bool value) { Store(FActive, value); }
void TComProfile::SetAutoSwitchTargetMode(bool value) { Store(FAutoSwitchTargetMode, value); }
void TComProfile::SetDataFillIn(std::int32_t value) { Store(FDataFillIn, value); }
void TComProfile::SetExpectedTargetName(std::string_view value) {
  Store(FExpectedTargetName, value);
}
void TComProfile::SetLogCommunication(bool value) { Store(FLogCommunication, value); }
void TComProfile::SetMaxCollectionSize(std::int32_t value) { Store(FMaxCollectionSize, value); }
void TComProfile::SetName(std::string_view value) { Store(FName, value); }
void TComProfile::SetReadTargetInfo(bool value) { Store(FReadTargetInfo, value); }
void TComProfile::SetReconnectCount(std::int32_t value) { Store(FReconnectCount, value); }
void TComProfile::SetSortAppSegments(bool value) { Store(FSortAppSegments, value); }
void TComProfile::SetTargetMode(std::uint8_t value) { Store(FTargetMode, value); }
void TComProfile::SetThreadSlowDown(std::int32_t value) { Store(FThreadSlowDown, value); }
void TComProfile::SetReadRetryCount(std::int32_t value) { Store(FReadRetryCount, value); }
void TComProfile::SetWriteRetryCount(std::int32_t value) { Store(FWriteRetryCount, value); }

// FOwner is not copied, so the copy stays in whatever list holds it; SystemId goes through the
// non-notifying SetSystemId, while the two list assignments raise Changed through the
// constructor's lambda.
void TComProfile::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TComProfile*>(&source);
  if (other == nullptr || other == this) return;
  WithUpdate([&] {
    SetActive(other->FActive);
    SetAutoSwitchTargetMode(other->FAutoSwitchTargetMode);
    SetDataFillIn(other->FDataFillIn);
    FDrivers.Assign(other->FDrivers);
    SetExpectedTargetName(other->FExpectedTargetName);
    SetLogCommunication(other->FLogCommunication);
    SetMaxCollectionSize(other->FMaxCollectionSize);
    SetName(other->FName);
    FProtocols.Assign(other->FProtocols);
    SetReadRetryCount(other->FReadRetryCount);
    SetReadTargetInfo(other->FReadTargetInfo);
    SetReconnectCount(other->FReconnectCount);
    SetSortAppSegments(other->FSortAppSegments);
    SetSystemId(other->FSystemId);
    SetTargetMode(other->FTargetMode);
    SetThreadSlowDown(other->FThreadSlowDown);
    SetWriteRetryCount(other->FWriteRetryCount);
  });
}

// FOwner is not compared, so the same settings in two different lists still compare equal.
bool TComProfile::IsEqual(const TComProfile* other) const {
  return other != nullptr && other->FActive == FActive &&
         other->FAutoSwitchTargetMode == FAutoSwitchTargetMode &&
         other->FDataFillIn == FDataFillIn && other->FExpectedTargetName == FExpectedTargetName &&
         other->FLogCommunication == FLogCommunication &&
         other->FMaxCollectionSize == FMaxCollectionSize && other->FName == FName &&
         other->FReadTargetInfo == FReadTargetInfo && other->FReconnectCount == FReconnectCount &&
         other->FSortAppSegments == FSortAppSegments && other->FTargetMode == FTargetMode &&
         other->FThreadSlowDown == FThreadSlowDown && other->FReadRetryCount == FReadRetryCount &&
         other->FWriteRetryCount == FWriteRetryCount && other->FSystemId == FSystemId &&
         FDrivers.IsEqual(&other->FDrivers) && FProtocols.IsEqual(&other->FProtocols);
}

void TComProfile::DoChanged() {
  // A profile that stands alone has no owner and so reports to nobody; inside an update nothing is
  // reported here.
  if (NotUpdating() && FOwner != nullptr) FOwner->ItemNotify(kChangeProfileChanged, *this);
}

// Fields are written directly, bypassing Store, so no per-field comparison or notification
// happens; a key that is missing keeps the field's current value.
void TComProfile::LoadFromXml(const shared::TXmlNode& element) {
  WithUpdate([&] {
    FName = element.ReadString("com_profile_name", FName);
    FActive = element.ReadBool("active", FActive);
    FAutoSwitchTargetMode = element.ReadBool("auto_switch_mode", FAutoSwitchTargetMode);
    FDataFillIn = element.ReadInteger("com_data_fill_in", FDataFillIn);
    FExpectedTargetName = element.ReadString("com_target_name_expected", FExpectedTargetName);
    FLogCommunication = element.ReadBool("com_log_communication", FLogCommunication);
    FMaxCollectionSize = element.ReadInteger("com_max_coll_size", FMaxCollectionSize);
    FReadRetryCount = element.ReadInteger("com_thread_read_retry_count", FReadRetryCount);
    FReadTargetInfo = element.ReadBool("com_read_target_info", FReadTargetInfo);
    FReconnectCount = element.ReadInteger("com_reconnect_count", FReconnectCount);
    FThreadSlowDown = element.ReadInteger("com_thread_slowdown", FThreadSlowDown);
    FSortAppSegments = element.ReadBool("com_thread_sort_app_data_segments", FSortAppSegments);
    // Only the low 8 bits of the stored integer are kept, e.g. 258 becomes 2.
    FTargetMode =
        static_cast<std::uint8_t>(element.ReadInteger("com_target_mode", FTargetMode) & 0xFF);
    FWriteRetryCount = element.ReadInteger("com_thread_write_retry_count", FWriteRetryCount);
    // A missing configuration element leaves that list as it was rather than emptying it.
    if (const shared::TXmlNode* drivers =
            element.Children().NodeByName("com_driver_configurations")) {
      FDrivers.LoadFromXml(*drivers);
    }
    if (const shared::TXmlNode* protocols =
            element.Children().NodeByName("com_protocol_configurations")) {
      FProtocols.LoadFromXml(*protocols);
    }
  });
}

// The key names match those read by LoadFromXml one for one; SystemId and FOwner are not written.
void TComProfile::SaveToXml(shared::TXmlNode& element) const {
  shared::TXmlNodeList& children = element.Children();
  children.Add("com_profile_name").SetValue(FName);
  children.Add("active").SetAsBoolean(FActive);
  children.Add("auto_switch_mode").SetAsBoolean(FAutoSwitchTargetMode);
  children.Add("com_data_fill_in").SetAsInteger(FDataFillIn);
  children.Add("com_target_name_expected").SetValue(FExpectedTargetName);
  children.Add("com_log_communication").SetAsBoolean(FLogCommunication);
  children.Add("com_max_coll_size").SetAsInteger(FMaxCollectionSize);
  children.Add("com_thread_read_retry_count").SetAsInteger(FReadRetryCount);
  children.Add("com_read_target_info").SetAsBoolean(FReadTargetInfo);
  children.Add("com_reconnect_count").SetAsInteger(FReconnectCount);
  children.Add("com_thread_slowdown").SetAsInteger(FThreadSlowDown);
  children.Add("com_thread_sort_app_data_segments").SetAsBoolean(FSortAppSegments);
  children.Add("com_target_mode").SetAsInteger(FTargetMode);
  children.Add("com_thread_write_retry_count").SetAsInteger(FWriteRetryCount);
  FDrivers.SaveToXml(children.Add("com_driver_configurations"));
  FProtocols.SaveToXml(children.Add("com_protocol_configurations"));
}

// ---- TComProfiles -------------------------------------------------------

TComProfiles::~TComProfiles() { DestroyItems(); }

TComProfile* TComProfiles::GetActive(std::int32_t systemId) const {
  for (const TComProfile& profile : *this) {
    // The range loop yields const references, so the const_cast hands back the non-const profile
    // the list holds.
    if (OfSystem(profile, systemId) && profile.Active()) return const_cast<TComProfile*>(&profile);
  }
  return nullptr;
}

// Positions skip profiles of other systems: for [A of system 1, B of system 2 (active)], system 2
// gives 0 and -1 gives 1.
int TComProfiles::GetActiveIndex(std::int32_t systemId) const {
  int position = 0;
  for (const TComProfile& profile : *this) {
    if (!OfSystem(profile, systemId)) continue;
    if (profile.Active()) return position;
    ++position;
  }
  return -1;
}

void TComProfiles::SetActiveIndex(std::int32_t systemId, int position) {
  WithUpdate([&] {
    int number = 0;
    for (TComProfile& profile : *this) {
      // Every profile of s is written: for three profiles and position 1 they become inactive,
      // active, inactive; a negative or too large position leaves all of them inactive.
      if (OfSystem(profile, systemId)) profile.SetActive(number++ == position);
    }
  });
}

bool TComProfiles::ActivateByTargetMode(std::int32_t systemId, std::uint8_t mode) {
  // The lookup and SetActiveIndex use the same filtered positions, so the found position selects
  // that very profile.
  const int position = IndexOfTargetMode(systemId, mode);
  if (position < 0) return false;
  SetActiveIndex(systemId, position);
  return true;
}

int TComProfiles::CountOf(std::int32_t systemId) const {
  int count = 0;
  for (const TComProfile& profile : *this) {
    if (OfSystem(profile, systemId)) ++count;
  }
  return count;
}

TComProfile* TComProfiles::GetProfile(std::int32_t systemId, int position) const {
  if (position < 0) return nullptr;
  for (const TComProfile& profile : *this) {
    // position counts down over matching profiles only; the one reached when it is 0 is returned,
    // e.g. position 2 skips the first two matches.
    if (OfSystem(profile, systemId) && position-- == 0) return const_cast<TComProfile*>(&profile);
  }
  return nullptr;
}

int TComProfiles::IndexOfTargetMode(std::int32_t systemId, std::uint8_t mode) const {
  int position = 0;
  for (const TComProfile& profile : *this) {
    if (!OfSystem(profile, systemId)) continue;
    if (profile.TargetMode() == mode) return position;
    ++position;
  }
  return -1;
}

void TComProfiles::DeleteSystem(std::int32_t systemId) {
  WithUpdate([&] {
    if (systemId < 0) {
      Clear();
      return;
    }
    // Deleting from the end keeps the indices of the profiles not yet visited unchanged.
    for (int i = Count() - 1; i >= 0; --i) {
      if ((*this)[i].SystemId() == systemId) Delete(i);
    }
  });
}

void TComProfiles::SetSystemId(std::int32_t systemId) {
  WithUpdate([&] {
    for (TComProfile& profile : *this) profile.SetSystemId(systemId);
  });
}

void TComProfiles::ResetToDefault(const TPluginList* drivers, const TPluginList* protocols) {
  const std::vector<TPluginIdentity> driverPlugins = LoadedPluginIdentities(drivers);
  const std::vector<TPluginIdentity> protocolPlugins = LoadedPluginIdentities(protocols);
  ResetToDefault(driverPlugins, protocolPlugins);
}

void TComProfiles::ResetToDefault(std::span<const TPluginIdentity> drivers,
                                  std::span<const TPluginIdentity> protocols) {
  Clear();
  // The profile is configured before Add, while its FOwner is still null, so its setters report
  // nothing; only adding it to the list reaches the listener.
  auto profile = std::make_unique<TComProfile>();
  profile->SetActive(true);
  profile->SetName(res::Text(res::scomprofileapplication));
  profile->SetTargetMode(kTargetModeApplication);
  profile->Drivers().AddFromPlugins(drivers);
  profile->Protocols().AddFromPlugins(protocols);
  Add(std::move(profile));
}

void TComProfiles::AssignSystem(const TComProfiles& source, std::int32_t systemId) {
  // Without this check DeleteSystem would first empty the very list being copied from.
  if (&source == this) return;
  WithUpdate([&] {
    DeleteSystem(systemId);
    for (const TComProfile& profile : source) {
      if (!OfSystem(profile, systemId)) continue;
      auto copy = std::make_unique<TComProfile>();
      // Assign also copies SystemId, so each copy keeps its source's system id; for a negative s
      // all profiles of the source are copied after all of this list's were deleted.
      copy->Assign(profile);
      Add(std::move(copy));
    }
  });
}

bool TComProfiles::IsEqual(const TComProfiles* other, std::int32_t systemId) const {
  if (other == nullptr) return false;
  const int count = CountOf(systemId);
  // Counts are compared first, so every GetProfile below finds a profile in both lists.
  if (other->CountOf(systemId) != count) return false;
  for (int p = 0; p < count; ++p) {
    if (!GetProfile(systemId, p)->IsEqual(other->GetProfile(systemId, p))) return false;
  }
  return true;
}

void TComProfiles::Notify(TComProfile& item, TListAction action) {
  const bool added = action == TListAction::kAdded;
  // FOwner is set before the notification on add and cleared only after it on remove, so the
  // profile is owned while the listener runs.
  if (added) item.FOwner = this;
  ItemNotify(added ? kChangeProfileAdded : kChangeProfileRemoved, item);
  if (!added) item.FOwner = nullptr;
}

void TComProfiles::ItemNotify(std::uint8_t code, TComProfile& item) {
  if (!NotUpdating()) {
    Changed();
  } else if (FOnNotify) {
    FOnNotify(code, &item);
  }
}

void TComProfiles::DoChanged() {
  // Code 4 carries the list itself, not a profile.
  if (FOnNotify) FOnNotify(kChangeProfileListChanged, this);
}

void TComProfiles::LoadFromXml(const shared::TXmlNode& parent) {
  const shared::TXmlNode* profiles = parent.Children().NodeByName("communication_profiles");
  if (profiles == nullptr) return;
  // The old profiles are cleared only when the communication_profiles element exists.
  WithUpdate([&] {
    Clear();
    for (const shared::TXmlNode& child : profiles->Children()) {
      if (child.Name() == "communication_profile") {
        auto profile = std::make_unique<TComProfile>();
        // Loaded profiles keep the default SystemId 0; SystemId is never read from XML.
        profile->LoadFromXml(child);
        Add(std::move(profile));
      } else if (child.Name() == "active_index") {
        const std::optional<std::int32_t> value = shared::Xml::TextToInteger(child.GetValue());
        // The index covers only the profiles read so far, so its place among the children matters;
        // an unreadable value keeps the current active position, and if none was active, -1
        // deactivates all.
        SetActiveIndex(-1, value.value_or(GetActiveIndex(-1)));
      }
    }
  });
}

void TComProfiles::SaveToXml(shared::TXmlNode& parent) const {
  // No active_index element is written; each profile's own active key carries which one is active.
  shared::TXmlNode& profiles = parent.Children().Add("communication_profiles");
  for (const TComProfile& profile : *this) {
    profile.SaveToXml(profiles.Children().Add("communication_profile"));
  }
}

}  // namespace surpio::runtime
