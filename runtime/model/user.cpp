/*
 * Keeps users as a tree and carries them to and from XML and a record table. A TUser owns a
 * TUserList of children, which holds users only while that user is an administrator. A
 * TUserAdministration owns the top list, and AttachAdministration makes every list below point
 * back to it. A user's changes go up to its owning list's ItemChanged, and a list's add, remove
 * and change notices go to its handler, which for the top list is the administration's
 * HandleListNotify; the administration turns these into its own reports and drops the logged-in
 * user when that user, or a user above it, leaves a list.
 */
#include "runtime/model/user.h"

#include <array>
#include <utility>

#include "runtime/kernel/data_access.h"
#include "runtime/model/password_hash.h"
#include "shared/base/ascii_case.h"
#include "shared/base/error.h"
#include "shared/base/item_id.h"
#include "shared/base/trim.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

// Indexed by TUserType value: UserTypeToName and UserTypeFromName use the position in this array
// as the type.
constexpr std::array<std::string_view, 4> kUserTypeNames = {"Developer", "Tester", "Manager",
                                                            "ServiceWorker"};

struct TPrivilegeName {
  TUserPrivilege Privilege;
  std::string_view Name;
};

// The order here fixes the order of names that PrivilegesToNames writes; lookups in either
// direction scan the whole table.
constexpr std::array<TPrivilegeName, 25> kPrivilegeNames = {{
    {upProjectSave, "ProjectSave"},
    {upProjectConfigure, "ProjectConfigure"},
    {upImportData, "ImportData"},
    {upExportData, "ExportData"},
    {upWindowItemCreate, "WindowItemCreate"},
    {upWindowItemDelete, "WindowItemDelete"},
    {upWindowItemModify, "WindowItemModify"},
    {upComProfileCreate, "ComProfileCreate"},
    {upComProfileDelete, "ComProfileDelete"},
    {upComProfileModify, "ComProfileModify"},
    {upComProfileChange, "ComProfileChange"},
    {upCommReset, "CommReset"},
    {upCommBoot, "CommBoot"},
    {upCommDownload, "CommDownload"},
    {upCommUpload, "CommUpload"},
    {upCommReadDataItems, "CommReadDataItems"},
    {upCommWriteDataItems, "CommWriteDataItems"},
    {upDebugInfoChange, "DebugInfoChange"},
    {upDebugInfoView, "DebugInfoView"},
    {upTerminalRead, "TerminalRead"},
    {upTerminalWrite, "TerminalWrite"},
    {upApplicationFilesChange, "ApplicationFilesChange"},
    {upApplicationFilesView, "ApplicationFilesView"},
    {upDebugInfoFilesChange, "DebugInfoFilesChange"},
    {upDebugInfoFilesView, "DebugInfoFilesView"},
}};

// What a user in an administration's tree always gains before its rights are limited.
constexpr TUserPrivileges kTreePrivileges =
    PrivilegeBit(upProjectConfigure) | PrivilegeBit(upApplicationFilesChange) |
    PrivilegeBit(upApplicationFilesView) | PrivilegeBit(upDebugInfoFilesChange) |
    PrivilegeBit(upDebugInfoFilesView);

// Characters of a UTF-8 text (bytes that start a character).
std::int32_t CharacterCount(std::string_view text) noexcept {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); e.g. "é1" is the bytes C3
  // A9 31, A9 is skipped, giving 2.
  std::int32_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// A scrambled element: the current value is the default, so a missing
// element keeps it.
std::string ReadScrambled(const shared::TXmlNode& element, std::string_view name,
                          const std::string& current) {
  return shared::Xml::UnscrambleString(
      element.ReadString(name, shared::Xml::ScrambleString(current)));
}

// user is in the subtree below owner (children of any user count here,
// so that no path out of the tree is missed).
bool InSubtree(const TUser& owner, const TUser* user) {
  for (const TUser& child : owner.Children()) {
    // Depth-first over every level; owner itself is never matched, so InSubtree(u, &u) is false.
    if (&child == user || InSubtree(child, user)) return true;
  }
  return false;
}

}  // namespace

// ---- Names --------------------------------------------------------------

std::string UserTypeToName(TUserType type) {
  // An out-of-range type gives an empty name, which UserTypeFromName reads back as utDeveloper.
  return type < kUserTypeNames.size() ? std::string(kUserTypeNames[type]) : std::string();
}

TUserType UserTypeFromName(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kUserTypeNames.size(); ++i) {
    if (shared::SameTextIgnoreAsciiCase(name, kUserTypeNames[i])) return static_cast<TUserType>(i);
  }
  // Unknown or empty names fall back to utDeveloper, so a bad type never stops a load.
  return utDeveloper;
}

std::string PrivilegesToNames(TUserPrivileges privileges) {
  std::string names;
  for (const TPrivilegeName& entry : kPrivilegeNames) {
    // Bits without an entry in kPrivilegeNames are left out of the text.
    if ((privileges & PrivilegeBit(entry.Privilege)) == 0) continue;
    if (!names.empty()) names += ',';
    names += entry.Name;
  }
  return names;
}

TUserPrivileges PrivilegesFromNames(std::string_view names) {
  TUserPrivileges privileges = 0;
  // Splits at commas, trims each piece and ORs in the bit of every matching name; e.g.
  // "CommBoot,,x,CommReset" sets CommBoot and CommReset, while the empty piece and the unknown x
  // add nothing.
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = shared::TrimBlanks(names.substr(0, comma));
    // A last piece with no comma after it ends the loop by emptying names.
    names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
    for (const TPrivilegeName& entry : kPrivilegeNames) {
      if (shared::SameTextIgnoreAsciiCase(name, entry.Name)) {
        privileges |= PrivilegeBit(entry.Privilege);
      }
    }
  }
  return privileges;
}

// ---- TDataAccessUserTable -----------------------------------------------

bool TDataAccessUserTable::Locate(std::string_view fieldName, std::string_view value) {
  // Each method of this adapter forwards unchanged to the wrapped TDataAccess, so the TUserTable
  // overloads of TUser also serve a TDataAccess.
  return FAccess.Locate(fieldName, value);
}
bool TDataAccessUserTable::Append() { return FAccess.Append(); }
void TDataAccessUserTable::Post() { FAccess.Post(); }
std::int32_t TDataAccessUserTable::RecordIndex() const { return FAccess.RecordIndex(); }
bool TDataAccessUserTable::GetFieldAsBoolean(std::string_view fieldName) {
  return FAccess.GetFieldAsBoolean(fieldName);
}
void TDataAccessUserTable::SetFieldAsBoolean(std::string_view fieldName, bool value) {
  FAccess.SetFieldAsBoolean(fieldName, value);
}
std::int32_t TDataAccessUserTable::GetFieldAsInteger(std::string_view fieldName) {
  return FAccess.GetFieldAsInteger(fieldName);
}
void TDataAccessUserTable::SetFieldAsInteger(std::string_view fieldName, std::int32_t value) {
  FAccess.SetFieldAsInteger(fieldName, value);
}
std::string TDataAccessUserTable::GetFieldAsString(std::string_view fieldName) {
  return FAccess.GetFieldAsString(fieldName);
}
void TDataAccessUserTable::SetFieldAsString(std::string_view fieldName, std::string_view value) {
  FAccess.SetFieldAsString(fieldName, value);
}

// ---- TUser --------------------------------------------------------------

TUser::TUser() : FId(shared::NewItemId()), FChildren(std::make_unique<TUserList>()) {
  // The child list is made together with the user and points back to it, which lets GetTreeFlag
  // ask upward.
  FChildren->FOwnerUser = this;
}

TUser::~TUser() = default;

template <class T, class V>
void TUser::Store(T& field, const V& value) {
  // Changed fires only on a real change, so storing the same value sends no notice.
  if (field == value) return;
  field = value;
  Changed();
}

void TUser::SetAdministrator(bool value) {
  if (value == FAdministrator) return;
  FAdministrator = value;
  // A non-administrator keeps no children, so losing the flag frees the whole subtree before
  // Changed is sent.
  if (!value) FChildren->Clear();
  Changed();
}

void TUser::SetEnabledPrivileges(TUserPrivileges value) { Store(FEnabledPrivileges, value); }

void TUser::SetId(std::string_view value) { Store(FId, shared::ToItemId(value)); }

void TUser::SetName(std::string_view value) {
  if (value == FName) return;
  FName.assign(value);
  // While the target login is off, the target name follows the user name, and SetTargetName is
  // ignored.
  if (!FUseTargetLogin) FTargetName = FName;
  Changed();
}

void TUser::SetPwdHash(std::string_view value) { Store(FPwdHash, value); }
void TUser::SetPrivileges(TUserPrivileges value) { Store(FPrivileges, value); }
void TUser::SetTargetPassword(std::string_view value) { Store(FTargetPassword, value); }
void TUser::SetUseTargetLogin(bool value) { Store(FUseTargetLogin, value); }

void TUser::SetTargetName(std::string_view value) {
  if (!FUseTargetLogin) return;
  Store(FTargetName, value);
}

void TUser::SetType(TUserType value) { Store(FType, value); }

void TUser::SetOwner(TUserList* owner) {
  FOwner = owner;
  // Passes the owner list's administration down the whole subtree; a null owner detaches the
  // subtree.
  FChildren->AttachAdministration(owner != nullptr ? owner->FAdministration : nullptr);
  Changed();
}

void TUser::SetPassword(std::string_view password) {
  std::string hash = HashPassword(password);
  WithUpdate([&] {
    SetPwdHash(hash);
    // Only the hash and this length are kept, never the password itself; the length counts UTF-8
    // characters, e.g. "pä" gives 2.
    const std::int32_t length = CharacterCount(password);
    if (length != FPasswordLength) {
      FPasswordLength = length;
      Changed();
    }
  });
}

bool TUser::CheckPassword(std::string_view password) const noexcept {
  return VerifyPassword(FPwdHash, password);
}

void TUser::Assign(const TBaseObject& source) {
  const auto* other = dynamic_cast<const TUser*>(&source);
  if (other == nullptr || other == this) return;
  if (InSubtree(*this, other) || InSubtree(*other, this)) {
    // Replacing the children would free or grow what is being copied: copy
    // from a detached copy instead.
    TUser copy;
    // The fresh copy lies in neither tree, so both Assign calls take the normal path below.
    copy.Assign(*other);
    Assign(copy);
    return;
  }
  WithUpdate([&] {
    SetAdministrator(other->FAdministrator);
    SetId(other->FId);
    SetName(other->FName);
    // The password length has no setter, so it is compared and signalled here.
    if (FPasswordLength != other->FPasswordLength) {
      FPasswordLength = other->FPasswordLength;
      Changed();
    }
    SetPwdHash(other->FPwdHash);
    SetPrivileges(other->FPrivileges);
    SetEnabledPrivileges(other->FEnabledPrivileges);
    // UseTargetLogin is set before TargetName, because SetTargetName is ignored while the login is
    // off; with it off, SetName above has already copied the name into the target name.
    SetUseTargetLogin(other->FUseTargetLogin);
    SetTargetName(other->FTargetName);
    SetTargetPassword(other->FTargetPassword);
    SetType(other->FType);
    // Children are copied only for an administrator; otherwise they are freed, as SetAdministrator
    // does.
    if (FAdministrator) {
      FChildren->Assign(*other->FChildren);
    } else {
      FChildren->Clear();
    }
  });
}

void TUser::AssignRights(const TUser& source) {
  if (&source == this) return;
  WithUpdate([&] {
    SetAdministrator(source.FAdministrator);
    SetPrivileges(source.FPrivileges);
    SetType(source.FType);
    // SetAdministrator clears the children only when the flag changes; this also clears them when
    // both users were non-administrators.
    if (!FAdministrator) FChildren->Clear();
  });
}

// A user without an owner list counts as true; otherwise the list answers, asking its owner user
// or its administration in turn.
bool TUser::GetTreeFlag() const { return FOwner != nullptr ? FOwner->GetTreeFlag() : true; }

bool TUser::HasDescendant(const TUser* user) const {
  // Only an administrator's children are searched, so a user below a non-administrator child is
  // not found; a null user gives false.
  if (!FAdministrator || user == nullptr) return false;
  for (const TUser& child : *FChildren) {
    if (&child == user || child.HasDescendant(user)) return true;
  }
  return false;
}

bool TUser::IsSelfOrDescendant(const TUser* user) const {
  return user == this || HasDescendant(user);
}

bool TUser::HasAdministratorOfType(TUserType type) const {
  for (const TUser& child : *FChildren) {
    // Looks at every descendant, including those below non-administrators, but never at this user
    // itself.
    if ((child.FAdministrator && child.FType == type) || child.HasAdministratorOfType(type)) {
      return true;
    }
  }
  return false;
}

bool TUser::RemoveDescendant(const TUser* user) {
  if (!FAdministrator || user == nullptr) return false;
  // Searches this level first, then recurses into each child; as in HasDescendant, only an
  // administrator's children are searched.
  const int index = FChildren->IndexOf(user);
  if (index >= 0) {
    FChildren->Delete(index);
    return true;
  }
  for (TUser& child : *FChildren) {
    if (child.RemoveDescendant(user)) return true;
  }
  return false;
}

bool TUser::IsEqual(const TUser* other) const {
  // The id, user_index and parent_index are not compared, so a copy with another id still counts
  // as equal; children are compared in order.
  return other != nullptr && other->FAdministrator == FAdministrator &&
         other->FEnabledPrivileges == FEnabledPrivileges && other->FName == FName &&
         other->FPasswordLength == FPasswordLength && other->FPwdHash == FPwdHash &&
         other->FPrivileges == FPrivileges && other->FTargetPassword == FTargetPassword &&
         other->FUseTargetLogin == FUseTargetLogin && other->FTargetName == FTargetName &&
         other->FType == FType && FChildren->IsEqual(other->FChildren.get());
}

void TUser::LimitRights(TUserPrivileges mask) {
  // Inside an administration's tree the user first gains kTreePrivileges, without a notice. Then
  // enabled becomes mask AND enabled, and privileges are cut to the enabled ones, so privileges
  // never exceed enabled. E.g. outside a tree, mask 0b011, enabled 0b110 and privileges 0b111 give
  // enabled 0b010 and privileges 0b010. An administrator's children are then limited by these
  // privileges.
  if (FOwner != nullptr && FOwner->FAdministration != nullptr) {
    FChildren->AttachAdministration(FOwner->FAdministration);
    FEnabledPrivileges |= kTreePrivileges;
    FPrivileges |= kTreePrivileges;
  }
  SetEnabledPrivileges(mask & FEnabledPrivileges);
  SetPrivileges(FPrivileges & FEnabledPrivileges);
  if (FAdministrator) FChildren->LimitRights(FPrivileges);
}

void TUser::DoChanged() {
  // Reports go up only outside an update; a user without an owner reports nowhere.
  if (NotUpdating() && FOwner != nullptr) FOwner->ItemChanged(*this);
}

void TUser::LoadFromXml(const shared::TXmlNode& element) { LoadFromXmlAt(element, 0); }

void TUser::LoadFromXmlAt(const shared::TXmlNode& element, int depth) {
  // Bounds the recursion through nested users elements: the first load is depth 0 and each nested
  // level adds one.
  if (depth >= kMaxUserTreeDepth) {
    throw shared::FormatError("user tree nested deeper than " + std::to_string(kMaxUserTreeDepth) +
                              " levels");
  }
  const shared::TXmlNodeList& children = element.Children();
  // Each field keeps its current value when its element is missing; privileges, enabled privileges
  // and type are replaced only when their element exists.
  FAdministrator = element.ReadBool("administrator", FAdministrator);
  FName = ReadScrambled(element, "name", FName);
  FPasswordLength = element.ReadInteger("password_length", FPasswordLength);
  FPwdHash = element.ReadString("pwd_hash", FPwdHash);
  if (const shared::TXmlNode* node = children.NodeByName("privileges")) {
    FPrivileges = PrivilegesFromNames(node->GetValue());
  }
  if (const shared::TXmlNode* node = children.NodeByName("enabled_privileges")) {
    FEnabledPrivileges = PrivilegesFromNames(node->GetValue());
  }
  FUseTargetLogin = element.ReadBool("target_login", FUseTargetLogin);
  FTargetName = ReadScrambled(element, "target_name", FTargetName);
  FTargetPassword = ReadScrambled(element, "target_password", FTargetPassword);
  if (const shared::TXmlNode* node = children.NodeByName("type")) {
    FType = UserTypeFromName(node->GetValue());
  }
  if (FAdministrator) {
    // keepIndex -1 keeps no rights when the children are reloaded.
    FChildren->LoadFromXmlAt(element, -1, depth + 1);
  } else {
    FChildren->Clear();
  }
}

void TUser::SaveToXml(shared::TXmlNode& element) const {
  shared::TXmlNodeList& children = element.Children();
  children.Add("administrator").SetAsBoolean(FAdministrator);
  // The name, target name and target password are written scrambled; the password hash and the
  // other fields are written as they are.
  children.Add("name").SetValue(shared::Xml::ScrambleString(FName));
  children.Add("password_length").SetAsInteger(FPasswordLength);
  children.Add("pwd_hash").SetValue(FPwdHash);
  children.Add("privileges").SetValue(PrivilegesToNames(FPrivileges));
  children.Add("enabled_privileges").SetValue(PrivilegesToNames(FEnabledPrivileges));
  children.Add("target_login").SetAsBoolean(FUseTargetLogin);
  children.Add("target_name").SetValue(shared::Xml::ScrambleString(FTargetName));
  children.Add("target_password").SetValue(shared::Xml::ScrambleString(FTargetPassword));
  children.Add("type").SetValue(UserTypeToName(FType));
  if (FAdministrator) FChildren->SaveToXml(element);
}

void TUser::LoadFromTable(TUserTable& table, std::string_view caption,
                          const TUserProgress& progress) {
  // Reads the current record only and overwrites every field; children are not read here, but the
  // row's user_index and parent_index are kept on the user. Of the texts, only target_password is
  // unscrambled, matching SaveToTable.
  FUserIndex = table.GetFieldAsInteger("user_index");
  FParentIndex = table.GetFieldAsInteger("parent_index");
  FId = shared::ToItemId(table.GetFieldAsString("id"));
  FName = table.GetFieldAsString("name");
  FPwdHash = table.GetFieldAsString("pwd_hash");
  FPasswordLength = table.GetFieldAsInteger("password_length");
  FAdministrator = table.GetFieldAsBoolean("administrator");
  FType = static_cast<TUserType>(table.GetFieldAsInteger("type") & 0xFF);  // kept as read
  FPrivileges = static_cast<TUserPrivileges>(table.GetFieldAsInteger("privileges"));
  FEnabledPrivileges = static_cast<TUserPrivileges>(table.GetFieldAsInteger("enabled_privileges"));
  FUseTargetLogin = table.GetFieldAsBoolean("target_login");
  FTargetName = table.GetFieldAsString("target_name");
  FTargetPassword = shared::Xml::UnscrambleString(table.GetFieldAsString("target_password"));
  // Progress is reported only when there is both a non-empty caption and a handler.
  if (!caption.empty() && progress) progress(std::string(caption), kProgressUserLoaded, 0);
}

void TUser::LoadFromTable(TDataAccess& table, std::string_view caption,
                          const TUserProgress& progress) {
  TDataAccessUserTable access(table);
  LoadFromTable(access, caption, progress);
}

void TUser::SaveToTable(TUserTable& table, std::int32_t parentIndex, std::string_view caption,
                        const TUserProgress& progress) const {
  // Rows are matched by id: an existing row is updated in place, otherwise a new one is appended,
  // and a failed Append skips this user and its whole subtree.
  if (!table.Locate("id", FId)) {
    if (!table.Append()) return;
    table.SetFieldAsString("id", FId);
  }
  // This row index becomes the user's user_index and the parent_index of its children, so each
  // child row points at its parent's row.
  const std::int32_t row = table.RecordIndex();
  table.SetFieldAsInteger("user_index", row);
  table.SetFieldAsInteger("parent_index", parentIndex);
  table.SetFieldAsString("name", FName);
  table.SetFieldAsString("pwd_hash", FPwdHash);
  table.SetFieldAsInteger("password_length", FPasswordLength);
  table.SetFieldAsBoolean("administrator", FAdministrator);
  table.SetFieldAsInteger("type", FType);
  table.SetFieldAsInteger("privileges", static_cast<std::int32_t>(FPrivileges));
  table.SetFieldAsInteger("enabled_privileges", static_cast<std::int32_t>(FEnabledPrivileges));
  table.SetFieldAsBoolean("target_login", FUseTargetLogin);
  table.SetFieldAsString("target_name", FTargetName);
  table.SetFieldAsString("target_password", shared::Xml::ScrambleString(FTargetPassword));
  table.Post();
  if (!caption.empty() && progress) progress(std::string(caption), kProgressUserSaved, 0);
  if (FAdministrator) FChildren->SaveToTable(table, row, caption, progress);
}

void TUser::SaveToTable(TDataAccess& table, std::int32_t parentIndex, std::string_view caption,
                        const TUserProgress& progress) const {
  TDataAccessUserTable access(table);
  SaveToTable(access, parentIndex, caption, progress);
}

// ---- TUserList ----------------------------------------------------------

TUserList::~TUserList() { DestroyItems(); }

// Asks upward: an owner user first, then the administration; only a list with neither uses its own
// FTreeFlag.
bool TUserList::GetTreeFlag() const {
  if (FOwnerUser != nullptr) return FOwnerUser->GetTreeFlag();
  if (FAdministration != nullptr) return FAdministration->TreeFlag();
  return FTreeFlag;
}

bool TUserList::IsEqual(const TUserList* other) const {
  if (other == nullptr || other->Count() != Count()) return false;
  for (int i = 0; i < Count(); ++i) {
    if (!(*this)[i].IsEqual(&(*other)[i])) return false;
  }
  return true;
}

void TUserList::LoadFromXml(const shared::TXmlNode& element, int keepIndex) {
  LoadFromXmlAt(element, keepIndex, 0);
}

void TUserList::LoadFromXmlAt(const shared::TXmlNode& element, int keepIndex, int depth) {
  const shared::TXmlNode* users = element.Children().NodeByName("users");
  // Without a users element the list is left untouched rather than emptied.
  if (users == nullptr) return;
  WithUpdate([&] {
    std::unique_ptr<TUser> kept;
    // The rights of the user at keepIndex (administrator flag, privileges, type) are saved before
    // Clear and put back on the user loaded at the same position.
    if (keepIndex >= 0 && keepIndex < Count()) {
      kept = std::make_unique<TUser>();
      kept->AssignRights((*this)[keepIndex]);
    }
    Clear();
    int position = 0;
    for (const shared::TXmlNode& child : users->Children()) {
      const int at = position++;
      if (child.Name() != "user") continue;
      auto user = std::make_unique<TUser>();
      user->LoadFromXmlAt(child, depth);
      if (kept && at == keepIndex) user->AssignRights(*kept);
      Add(std::move(user));
    }
  });
}

void TUserList::SaveToXml(shared::TXmlNode& element) const {
  shared::TXmlNode& users = element.Children().Add("users");
  for (const TUser& user : *this) user.SaveToXml(users.Children().Add("user"));
}

void TUserList::SaveToTable(TUserTable& table, std::int32_t parentIndex, std::string_view caption,
                            const TUserProgress& progress) const {
  // Every user of this list gets the same parentIndex: the owner's row, or whatever the caller
  // gives for the top list.
  for (const TUser& user : *this) user.SaveToTable(table, parentIndex, caption, progress);
}

void TUserList::LimitRights(TUserPrivileges mask) {
  for (TUser& user : *this) user.LimitRights(mask);
}

void TUserList::Notify(TUser& item, TListAction action) {
  if (action == TListAction::kAdded) {
    // Setting the owner also passes this list's administration down the new user's subtree.
    item.SetOwner(this);
    // Inside an update only Changed is called; otherwise the handler hears kChangeUserAdded for
    // this item.
    if (!NotUpdating()) {
      Changed();
    } else if (FOnNotify) {
      FOnNotify(kChangeUserAdded, &item);
    }
    return;
  }
  // Before anyone hears of the removal: the item may be freed right after it.
  if (FAdministration != nullptr) FAdministration->UserLeaving(*this, item);
  if (!NotUpdating()) {
    Changed();
  } else if (FOnNotify) {
    FOnNotify(kChangeUserRemoved, &item);
  }
  // The owner is cleared last, after the administration and the handler have seen the item still
  // in place.
  item.SetOwner(nullptr);
}

void TUserList::ItemChanged(TUser& item) {
  if (NotUpdating() && FOnNotify) FOnNotify(kChangeUserChanged, &item);
}

void TUserList::DoChanged() {
  if (FOnNotify) FOnNotify(kChangeUserListChanged, this);
}

void TUserList::AttachAdministration(TUserAdministration* administration) {
  FAdministration = administration;
  for (TUser& user : *this) user.FChildren->AttachAdministration(administration);
}

// ---- TUserAdministration ------------------------------------------------

TUserAdministration::TUserAdministration() {
  // The top list points back here and sends its notices to HandleListNotify.
  FUserList.FAdministration = this;
  FUserList.SetOnNotify(
      [this](std::uint8_t code, TUpdatable* object) { HandleListNotify(code, object); });
}

TUserAdministration::~TUserAdministration() {
  // The users go with the list after this body; nothing may reach back here.
  FLoggedInUser = nullptr;
  FOnNotify = nullptr;
  FUserList.SetOnNotify(nullptr);
  FUserList.AttachAdministration(nullptr);
}

void TUserAdministration::SetLoginRequired(bool value) {
  if (value == FLoginRequired) return;
  FLoginRequired = value;
  Changed();
}

// Only a user somewhere in this administration's tree can be logged in, and null logs out;
// switching to a different user also drops any pending logout report.
void TUserAdministration::SetLoggedInUser(TUser* user) {
  if (user != nullptr && !Contains(user)) {
    throw shared::InvalidArgument("the user to log in is not a user of this administration");
  }
  if (user == FLoggedInUser) return;
  FLoggedInUser = user;
  FLogoutPending = false;
  Report(kChangeLoggedInUser, this);
}

void TUserAdministration::SetDefaultName(std::string_view projectName) {
  // An existing name wins. Otherwise the text after the last dot is dropped when that dot is past
  // the last slash and is not the first character: "dir/plant.xml" gives "users_dir/plant", while
  // ".xml" gives "users_.xml".
  if (!FName.empty()) return;
  std::string_view base = projectName;
  const std::size_t dot = base.rfind('.');
  const std::size_t slash = base.find_last_of("/\\");
  if (dot != std::string_view::npos && dot != 0 &&
      (slash == std::string_view::npos || dot > slash)) {
    base = base.substr(0, dot);
  }
  FName = "users_" + std::string(base);
}

bool TUserAdministration::Contains(const TUser* user) const {
  if (user == nullptr) return false;
  for (const TUser& top : FUserList) {
    if (&top == user || InSubtree(top, user)) return true;
  }
  return false;
}

bool TUserAdministration::UserStateValid() const noexcept {
  // Valid only when a user is logged in exactly when login is required; e.g. login required with
  // nobody logged in is invalid.
  return FLoginRequired == (FLoggedInUser != nullptr);
}

// With no login required and nobody logged in, every right is granted. Otherwise every bit of mask
// must be among the logged-in user's privileges, so mask 0 always passes in a valid state.
bool TUserAdministration::HasRight(TUserPrivileges mask) const noexcept {
  if (!UserStateValid()) return false;
  if (FLoggedInUser == nullptr) return true;
  return (FLoggedInUser->Privileges() & mask) == mask;
}

void TUserAdministration::DoChanged() { Report(kChangeAdministration, this); }

void TUserAdministration::Report(std::uint8_t code, TUpdatable* object) {
  if (FOnNotify) FOnNotify(code, object);
}

void TUserAdministration::HandleListNotify(std::uint8_t code, TUpdatable* object) {
  // Every list notice first reports an administration change; some codes also report a change of
  // the logged-in user.
  Report(kChangeAdministration, this);
  switch (code) {
    case kChangeUserChanged:
      if (object != nullptr && object == FLoggedInUser) Report(kChangeLoggedInUser, this);
      break;
    case kChangeUserRemoved:
      // A logout that UserLeaving marked pending outside an update is reported here, once.
      if (FLogoutPending) {
        FLogoutPending = false;
        Report(kChangeLoggedInUser, this);
      }
      break;
    case kChangeUserListChanged:
      // A list-wide change always re-reports the login, since the logged-in user may have gone
      // during the update.
      FLogoutPending = false;
      Report(kChangeLoggedInUser, this);
      break;
    default:
      break;
  }
}

void TUserAdministration::UserLeaving(TUserList& list, TUser& user) {
  // Nothing to do unless the leaving user is the logged-in one or a user above it.
  if (FLoggedInUser == nullptr || (&user != FLoggedInUser && !InSubtree(user, FLoggedInUser))) {
    return;
  }
  FLoggedInUser = nullptr;
  // For the top list with a handler, the reports come through HandleListNotify; for any other
  // list, or without a handler, both reports are sent here at once.
  if (&list == &FUserList && list.FOnNotify) {
    // The top list's own report follows: its code 29 now, or its code 30
    // at the end of the update it is in.
    if (list.NotUpdating()) FLogoutPending = true;
    return;
  }
  Report(kChangeAdministration, this);
  Report(kChangeLoggedInUser, this);
}

}  // namespace surpio::runtime
