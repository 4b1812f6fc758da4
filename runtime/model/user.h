#pragma once
// Users and privileges of a project: a tree of user accounts (administrators
// own child users whose rights they limit), the logged-in user and whether a
// log-in is required. Users are stored as nested XML elements or as rows of a
// flat table with parent links.
//
// The logged-in user never outlives its place in the tree: whatever takes a
// user out of the tree (removing, extracting, clearing or reloading any list
// of it, at any depth) logs that user out first, when it or one of its
// descendants is the logged-in one, and reports it with codes 32 and 31.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/model/base_object.h"
#include "runtime/model/base_object_list.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TDataAccess;
class TUserAdministration;
class TUserList;

enum TUserType : std::uint8_t {
  utDeveloper = 0,
  utTester = 1,
  utManager = 2,
  utServiceWorker = 3,
};

// Bit numbers of a privilege mask; 21 to 23 are not used.
enum TUserPrivilege : std::uint8_t {
  upProjectSave = 0,
  upProjectConfigure = 1,
  upImportData = 2,
  upExportData = 3,
  upWindowItemCreate = 4,
  upWindowItemDelete = 5,
  upWindowItemModify = 6,
  upComProfileCreate = 7,
  upComProfileDelete = 8,
  upComProfileModify = 9,
  upComProfileChange = 10,
  upCommReset = 11,
  upCommBoot = 12,
  upCommDownload = 13,
  upCommUpload = 14,
  upCommReadDataItems = 15,
  upCommWriteDataItems = 16,
  upDebugInfoChange = 17,
  upDebugInfoView = 18,
  upTerminalRead = 19,
  upTerminalWrite = 20,
  upApplicationFilesChange = 24,
  upApplicationFilesView = 25,
  upDebugInfoFilesChange = 26,
  upDebugInfoFilesView = 27,
};

// A set of privileges: bit n stands for privilege n.
using TUserPrivileges = std::uint32_t;

[[nodiscard]] constexpr TUserPrivileges PrivilegeBit(TUserPrivilege privilege) noexcept {
  return TUserPrivileges{1} << privilege;
}

// Every defined privilege (bits 0 to 20 and 24 to 27).
inline constexpr TUserPrivileges kAllPrivileges = 0x0F1FFFFFu;

// Change codes of the user lists and the administration.
inline constexpr std::uint8_t kChangeUserAdded = 27;
inline constexpr std::uint8_t kChangeUserChanged = 28;
inline constexpr std::uint8_t kChangeUserRemoved = 29;
inline constexpr std::uint8_t kChangeUserListChanged = 30;
inline constexpr std::uint8_t kChangeLoggedInUser = 31;
inline constexpr std::uint8_t kChangeAdministration = 32;

// Deepest user tree that LoadFromXml accepts (the XML comes from files).
inline constexpr int kMaxUserTreeDepth = 64;

// "Developer", "Tester", "Manager", "ServiceWorker"; empty for other values.
[[nodiscard]] std::string UserTypeToName(TUserType type);
// Letter case does not count; utDeveloper for an unknown name.
[[nodiscard]] TUserType UserTypeFromName(std::string_view name) noexcept;
// The names without "up", comma-separated in bit order ("CommReset,CommBoot").
[[nodiscard]] std::string PrivilegesToNames(TUserPrivileges privileges);
// Comma-separated names, blanks around them and letter case ignored; unknown
// names are skipped.
[[nodiscard]] TUserPrivileges PrivilegesFromNames(std::string_view names);

// The row-based table of the users' table form. TDataAccessUserTable serves
// it from the data access layer; tests use a table in memory.
class TUserTable {
 public:
  virtual ~TUserTable() = default;
  // Makes the first row whose field holds value current; false when none does.
  virtual bool Locate(std::string_view fieldName, std::string_view value) = 0;
  // Makes a new, empty row current; false when none can be made.
  virtual bool Append() = 0;
  virtual void Post() = 0;
  // Position of the current row.
  [[nodiscard]] virtual std::int32_t RecordIndex() const = 0;
  [[nodiscard]] virtual bool GetFieldAsBoolean(std::string_view fieldName) = 0;
  virtual void SetFieldAsBoolean(std::string_view fieldName, bool value) = 0;
  [[nodiscard]] virtual std::int32_t GetFieldAsInteger(std::string_view fieldName) = 0;
  virtual void SetFieldAsInteger(std::string_view fieldName, std::int32_t value) = 0;
  [[nodiscard]] virtual std::string GetFieldAsString(std::string_view fieldName) = 0;
  virtual void SetFieldAsString(std::string_view fieldName, std::string_view value) = 0;
};

// The data access layer as a users' table; the layer must outlive it.
class TDataAccessUserTable final : public TUserTable {
 public:
  explicit TDataAccessUserTable(TDataAccess& access) : FAccess(access) {}
  bool Locate(std::string_view fieldName, std::string_view value) override;
  bool Append() override;
  void Post() override;
  [[nodiscard]] std::int32_t RecordIndex() const override;
  [[nodiscard]] bool GetFieldAsBoolean(std::string_view fieldName) override;
  void SetFieldAsBoolean(std::string_view fieldName, bool value) override;
  [[nodiscard]] std::int32_t GetFieldAsInteger(std::string_view fieldName) override;
  void SetFieldAsInteger(std::string_view fieldName, std::int32_t value) override;
  [[nodiscard]] std::string GetFieldAsString(std::string_view fieldName) override;
  void SetFieldAsString(std::string_view fieldName, std::string_view value) override;

 private:
  TDataAccess& FAccess;
};

// Reports a progress step (caption, kind, value) to the project group: kind 15
// for a user saved to a table, 14 for one loaded. May be empty.
using TUserProgress =
    std::function<void(const std::string& caption, std::uint8_t kind, std::int32_t value)>;
inline constexpr std::uint8_t kProgressUserLoaded = 14;
inline constexpr std::uint8_t kProgressUserSaved = 15;

class TUser : public TBaseObject {
 public:
  // A new identifier, every privilege enabled, none granted, no children.
  TUser();
  ~TUser() override;

  // Copies every field from another TUser through the setters in one update
  // (Id included); Children are copied for an administrator, else cleared.
  // Any other source is ignored.
  void Assign(const TBaseObject& source) override;
  // Administrator, Privileges and Type, in one update; Children are cleared
  // when the user is no administrator afterwards.
  void AssignRights(const TUser& source);
  // The owning list's tree flag; on without one.
  [[nodiscard]] bool GetTreeFlag() const;

  // user is one of the Children or below one of them (administrators only).
  [[nodiscard]] bool HasDescendant(const TUser* user) const;
  [[nodiscard]] bool IsSelfOrDescendant(const TUser* user) const;
  // Some child, or a user below one, is an administrator of that type.
  [[nodiscard]] bool HasAdministratorOfType(TUserType type) const;
  // Deletes user (freed) from wherever it sits below this administrator;
  // false when it is not found.
  bool RemoveDescendant(const TUser* user);
  // Every stored field but Id, UserIndex and ParentIndex, and the children,
  // equal (texts case-sensitively); false for null.
  [[nodiscard]] bool IsEqual(const TUser* other) const;

  // Limits the user to mask: enabled privileges := mask AND enabled ones,
  // granted ones := granted AND enabled ones, and an administrator's children
  // to what it holds then, down the whole tree. A user in an administration's
  // tree first gains the project-configuration and file privileges.
  void LimitRights(TUserPrivileges mask);

  // Reads the stored elements straight into the fields (missing ones keep
  // their value; the name and the target log-in are unscrambled), then an
  // administrator's children (others lose theirs). Throws FormatError for a
  // tree deeper than kMaxUserTreeDepth.
  void LoadFromXml(const shared::TXmlNode& element);
  void SaveToXml(shared::TXmlNode& element) const;
  // Reads the current row into the fields; no children.
  void LoadFromTable(TUserTable& table, std::string_view caption,
                     const TUserProgress& progress = {});
  void LoadFromTable(TDataAccess& table, std::string_view caption,
                     const TUserProgress& progress = {});
  // Writes the user to the row whose id is Id (a new row when there is none)
  // and an administrator's children after it with this row as parent. A user
  // whose row can be neither found nor made is not written, nor its children.
  void SaveToTable(TUserTable& table, std::int32_t parentIndex, std::string_view caption,
                   const TUserProgress& progress = {}) const;
  void SaveToTable(TDataAccess& table, std::int32_t parentIndex, std::string_view caption,
                   const TUserProgress& progress = {}) const;

  // Makes PwdHash a new salted hash of password and PasswordLength its
  // length in characters, in one update.
  void SetPassword(std::string_view password);
  // True when PwdHash is a hash of password; an empty PwdHash never matches.
  [[nodiscard]] bool CheckPassword(std::string_view password) const noexcept;

  [[nodiscard]] bool Administrator() const noexcept { return FAdministrator; }
  // Turning it off also clears Children.
  void SetAdministrator(bool value);
  [[nodiscard]] std::int32_t UserIndex() const noexcept { return FUserIndex; }
  [[nodiscard]] std::int32_t ParentIndex() const noexcept { return FParentIndex; }
  [[nodiscard]] TUserPrivileges EnabledPrivileges() const noexcept { return FEnabledPrivileges; }
  void SetEnabledPrivileges(TUserPrivileges value);
  [[nodiscard]] const std::string& Id() const noexcept { return FId; }
  // Converts to identifier form first.
  void SetId(std::string_view value);
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  // Also copies the name into TargetName while UseTargetLogin is off.
  void SetName(std::string_view value);
  [[nodiscard]] std::int32_t PasswordLength() const noexcept { return FPasswordLength; }
  [[nodiscard]] const std::string& PwdHash() const noexcept { return FPwdHash; }
  void SetPwdHash(std::string_view value);
  [[nodiscard]] TUserPrivileges Privileges() const noexcept { return FPrivileges; }
  void SetPrivileges(TUserPrivileges value);
  [[nodiscard]] const std::string& TargetPassword() const noexcept { return FTargetPassword; }
  void SetTargetPassword(std::string_view value);
  [[nodiscard]] bool UseTargetLogin() const noexcept { return FUseTargetLogin; }
  void SetUseTargetLogin(bool value);
  [[nodiscard]] const std::string& TargetName() const noexcept { return FTargetName; }
  // Does nothing while UseTargetLogin is off.
  void SetTargetName(std::string_view value);
  [[nodiscard]] TUserType Type() const noexcept { return FType; }
  void SetType(TUserType value);

  // The owned child users (used by administrators).
  [[nodiscard]] TUserList& Children() noexcept { return *FChildren; }
  [[nodiscard]] const TUserList& Children() const noexcept { return *FChildren; }
  // The list that holds this user; null for one that stands alone.
  [[nodiscard]] TUserList* Owner() const noexcept { return FOwner; }

 protected:
  void DoChanged() override;

 private:
  friend class TUserList;

  void LoadFromXmlAt(const shared::TXmlNode& element, int depth);
  void SetOwner(TUserList* owner);
  template <class T, class V>
  void Store(T& field, const V& value);

  bool FAdministrator = false;
  std::int32_t FUserIndex = -1;
  std::int32_t FParentIndex = -1;
  TUserPrivileges FEnabledPrivileges = kAllPrivileges;
  std::string FId;
  std::string FName;
  TUserList* FOwner = nullptr;
  std::int32_t FPasswordLength = 0;
  std::string FPwdHash;
  TUserPrivileges FPrivileges = 0;
  std::unique_ptr<TUserList> FChildren;
  std::string FTargetPassword;
  bool FUseTargetLogin = false;
  std::string FTargetName;
  TUserType FType = utDeveloper;
};

class TUserList : public TBaseObjectList<TUser> {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;

  TUserList() = default;
  ~TUserList() override;

  // OwnerUser's flag, else the administration's, else this list's own.
  [[nodiscard]] bool GetTreeFlag() const;
  void SetTreeFlag(bool value) noexcept { FTreeFlag = value; }
  // Same count and pairwise equal users.
  [[nodiscard]] bool IsEqual(const TUserList* other) const;

  // When element has a users child: replaces the list by its user children,
  // in one update. The user at position keepIndex (when 0 <= keepIndex <
  // Count) keeps its rights: the loaded user at that position takes them.
  void LoadFromXml(const shared::TXmlNode& element, int keepIndex);
  // Adds users with one user child per user.
  void SaveToXml(shared::TXmlNode& element) const;
  void SaveToTable(TUserTable& table, std::int32_t parentIndex, std::string_view caption,
                   const TUserProgress& progress = {}) const;
  void LimitRights(TUserPrivileges mask);

  // The administration whose tree this list belongs to; null outside one.
  [[nodiscard]] TUserAdministration* Administration() const noexcept { return FAdministration; }
  // The user whose Children this list is; null for a top list.
  [[nodiscard]] TUser* OwnerUser() const noexcept { return FOwnerUser; }
  // The administration sets this on its own list.
  void SetOnNotify(TNotifyEvent event) { FOnNotify = std::move(event); }

 protected:
  void Notify(TUser& item, TListAction action) override;
  void DoChanged() override;

 private:
  friend class TUser;
  friend class TUserAdministration;

  void LoadFromXmlAt(const shared::TXmlNode& element, int keepIndex, int depth);
  // A user's own change (code 28).
  void ItemChanged(TUser& item);
  // Makes administration the tree of this list and every list below it.
  void AttachAdministration(TUserAdministration* administration);

  TUserAdministration* FAdministration = nullptr;
  bool FTreeFlag = true;
  TUser* FOwnerUser = nullptr;
  TNotifyEvent FOnNotify;
};

class TUserAdministration : public TBaseObject {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;

  // No log-in required, nobody logged in, no users.
  TUserAdministration();
  ~TUserAdministration() override;

  [[nodiscard]] bool LoginRequired() const noexcept { return FLoginRequired; }
  void SetLoginRequired(bool value);
  [[nodiscard]] TUser* LoggedInUser() const noexcept { return FLoggedInUser; }
  // For the host's log-in: user must be null or a user of this tree
  // (InvalidArgument otherwise). A change is reported with code 31.
  void SetLoggedInUser(TUser* user);
  [[nodiscard]] bool TreeFlag() const noexcept { return FTreeFlag; }
  void SetTreeFlag(bool value) noexcept { FTreeFlag = value; }
  [[nodiscard]] TUserList& UserList() noexcept { return FUserList; }
  [[nodiscard]] const TUserList& UserList() const noexcept { return FUserList; }
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  // When Name is empty: "users_" + the project name without its extension.
  void SetDefaultName(std::string_view projectName);

  // user is somewhere in the tree.
  [[nodiscard]] bool Contains(const TUser* user) const;
  // Nobody logged in without a required log-in, or somebody with one.
  [[nodiscard]] bool UserStateValid() const noexcept;
  // False unless the state is valid; true with nobody logged in; else true
  // when the logged-in user holds every privilege of mask.
  [[nodiscard]] bool HasRight(TUserPrivileges mask) const noexcept;

  // Codes 31 and 32, both with the administration as the object.
  void SetOnNotify(TNotifyEvent event) { FOnNotify = std::move(event); }

 protected:
  void DoChanged() override;

 private:
  friend class TUserList;

  void Report(std::uint8_t code, TUpdatable* object);
  void HandleListNotify(std::uint8_t code, TUpdatable* object);
  // A user leaves list (the top list or one below): log out when the
  // logged-in user is that user or below it.
  void UserLeaving(TUserList& list, TUser& user);

  bool FLoginRequired = false;
  TUser* FLoggedInUser = nullptr;
  bool FTreeFlag = true;
  TUserList FUserList;
  std::string FName;
  TNotifyEvent FOnNotify;
  // The logged-in user left the top list; the removal's code 29 reports it.
  bool FLogoutPending = false;
};

}  // namespace surpio::runtime
