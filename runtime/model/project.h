#pragma once
// One target configuration of the project group: the options, profiles,
// plug-in configurations, debug information, target record, users and
// data-item lists of one target system, and the runtime's only road from a
// host to that target's device. The project attaches itself to a
// communication thread of the group's pool, creates its read and write
// collections there, hands the thread its profiles and codec settings,
// queues the host's commands, and in the group's periodic step carries the
// received values into its data items. Every change of its parts, every
// event of its thread and every item update goes on to the group.
//
// Threads: every member runs on the host thread. The thread's events reach
// the project through the thread's hand-over, so inside the group's periodic
// step; the queue-full message comes inside the queueing call.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/com_command.h"
#include "runtime/kernel/debug_info.h"
#include "runtime/model/base_object.h"
#include "runtime/model/com_profile.h"
#include "runtime/model/data_item_list.h"
#include "runtime/model/file_list.h"
#include "runtime/model/item_owner.h"
#include "runtime/model/options.h"
#include "runtime/model/parts_project.h"
#include "runtime/model/plugin_config.h"
#include "runtime/model/project_owner.h"
#include "runtime/model/resource_manager.h"
#include "runtime/model/user.h"
#include "runtime/model/window_item.h"
#include "runtime/model/window_item_list.h"
#include "shared/target_info/target_system.h"

namespace surpio::plugin_host {
class TPluginAppCodec;
}

namespace surpio::runtime {

class TComThread;

// Change codes that the project and the group send (with the project or
// the group as the object).
inline constexpr std::uint8_t kChangeProjectAdded = 17;
inline constexpr std::uint8_t kChangeProjectChanged = 18;
inline constexpr std::uint8_t kChangeProjectRemoved = 20;
inline constexpr std::uint8_t kChangeComThread = 21;
inline constexpr std::uint8_t kChangeProjectGroup = 24;

// The rights that the project's commands need (user privilege bits).
inline constexpr std::uint32_t kRightReset = PrivilegeBit(upCommReset);
inline constexpr std::uint32_t kRightBoot = PrivilegeBit(upCommBoot);
inline constexpr std::uint32_t kRightDownload = PrivilegeBit(upCommDownload);
inline constexpr std::uint32_t kRightUpload = PrivilegeBit(upCommUpload);
inline constexpr std::uint32_t kRightRead = PrivilegeBit(upCommReadDataItems);
inline constexpr std::uint32_t kRightWrite = PrivilegeBit(upCommWriteDataItems);
inline constexpr std::uint32_t kRightTerminal = PrivilegeBit(upTerminalWrite);

class TProject : public TBaseObject,
                 public TItemProject,
                 public TPartsProject,
                 private TItemReadCollections {
 public:
  // A project without thread and group. environment (may be null: no thread
  // and no plug-ins) must outlive the project. Its profiles are copies of
  // the global settings' profiles, which makes it a host-thread operation.
  explicit TProject(TProjectEnvironment* environment = nullptr);
  // Detaches from the thread (which may end it), then frees the parts and
  // the lists.
  ~TProject() override;

  TProject(const TProject&) = delete;
  TProject& operator=(const TProject&) = delete;

  // ---- Identity and parts -------------------------------------------------

  [[nodiscard]] const std::string& Id() const noexcept { return FId; }
  // The file-name part of FileName.
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  [[nodiscard]] const std::string& FileName() const noexcept { return FFileName; }
  // The directory part of FileName, ending with "/" (empty without one).
  [[nodiscard]] std::string GetDirectory() const override;
  // The option system_id: 0 for a primary target.
  [[nodiscard]] std::int32_t SystemId() const noexcept { return FOptions.SystemId(); }
  [[nodiscard]] const std::string& PrimaryProjectId() const noexcept {
    return FOptions.PrimaryProjectId();
  }
  [[nodiscard]] TProjectOptions& Options() noexcept { return FOptions; }
  [[nodiscard]] TComProfiles& ComProfiles() noexcept { return FComProfiles; }
  [[nodiscard]] TDebugInfoWrapper& DebugInfo() noexcept { return FDebugInfo; }
  [[nodiscard]] shared::TTargetSystem& TargetSystem() noexcept { return FTargetSystem; }
  [[nodiscard]] TUserAdministration& Users() noexcept { return FUsers; }
  [[nodiscard]] TFileList& ApplicationFiles() noexcept { return FApplicationFiles; }
  [[nodiscard]] TFileList& DebugInfoFiles() noexcept { return FDebugInfoFiles; }
  [[nodiscard]] TWindowItemList& Tables() noexcept { return FTables; }
  [[nodiscard]] TWindowItemList& Charts() noexcept { return FCharts; }
  [[nodiscard]] TWindowItemList& Desktops() noexcept { return FDesktops; }
  [[nodiscard]] TWindowItemList& Scripts() noexcept { return FScripts; }
  // The terminal window; in no list, its visibility fixed.
  [[nodiscard]] TWindowItem& Terminal() noexcept { return FTerminal; }
  [[nodiscard]] TResourceManager& Resources() noexcept { return FResources; }
  [[nodiscard]] TProjectEnvironment* Environment() const noexcept { return FEnvironment; }

  // The group; null outside one. Set by the group's list notification:
  // joining another group first extracts the project from the current one.
  [[nodiscard]] TProjectGroupLink* Group() const noexcept { return FGroup; }
  void SetGroup(TProjectGroupLink* group);

  // Changed since SetModified(false). Not the pending flag of an update bracket.
  [[nodiscard]] bool GetModified() const noexcept { return FModified; }
  // A change raises code 18.
  void SetModified(bool value);

  // ---- Data-item lists ----------------------------------------------------

  // Binds list (not null) and takes it over: the project's shared
  // collections, the item-change and message events. Returns the list.
  TDataItemList& AddDataItems(std::unique_ptr<TDataItemList> list);
  // Frees list when it is one of the project's; nothing otherwise.
  void RemoveDataItems(const TDataItemList* list);
  [[nodiscard]] int DataItemListCount() const noexcept {
    return static_cast<int>(FDataItemLists.size());
  }
  // Throws InvalidArgument outside 0..DataItemListCount()-1.
  [[nodiscard]] TDataItemList& DataItemList(int index) const;
  // Rebuilds the read areas of every list from its items (nothing without
  // a thread): cleared, symbols resolved, areas added, merged.
  void BuildCollections();

  // ---- Window items ---------------------------------------------------------

  // Places item (may be null: nothing) in the project's list of its kind, at
  // index when that lies within the list, else at its end. Throws
  // InvalidArgument for a kind without a project list (4, 5, 6 and 9 have one).
  TWindowItem* AddWindowItem(std::unique_ptr<TWindowItem> item, int index);
  // The same for an item that a list holds already (of this project or
  // another): it is taken out of that list first.
  void MoveWindowItem(TWindowItem& item, int index);
  // item's former position, or -1 (nothing happens) unless it is in a list
  // of this project. Removes and frees it, or with extract hands it over to
  // *extracted (which must not be null then).
  int RemoveWindowItem(const TWindowItem* item, bool extract,
                       std::unique_ptr<TWindowItem>* extracted = nullptr);
  // Tables, Charts, Desktops or Scripts for kind 4, 5, 6 or 9; else null.
  [[nodiscard]] TWindowItemList* WindowListOfKind(std::uint8_t kind) override;

  // ---- Thread binding -----------------------------------------------------

  [[nodiscard]] TComThread* ComThread() const noexcept { return FComThread; }
  // With force or a codec setting waiting: asks the pool for the thread and
  // attaches it. Always binds the debug-information loader of the group.
  void UpdateComThread(bool force);
  // Leaves the current thread (its collections deleted, its handlers
  // cleared, the pool told) and attaches thread (may be null). The same
  // thread again only hands over what changed.
  void SetComThread(TComThread* thread);
  // Hands the attached thread what changed: codec, its configuration,
  // bytes per address, profiles; code 21 when anything did.
  void RefreshComThread();
  // The group's codec plug-in of GetApplicationCodecId; true when it changed.
  bool SelectApplicationCodec();
  [[nodiscard]] plugin_host::TPluginAppCodec* ApplicationCodec() const noexcept {
    return FApplicationCodec;
  }

  // Ids of the collections on the thread; empty without one.
  [[nodiscard]] const std::string& HistoryReadCollectionId() const noexcept {
    return FHistoryReadCollectionId;
  }
  [[nodiscard]] const std::string& SecondReadCollectionId() const noexcept {
    return FSecondReadCollectionId;
  }
  [[nodiscard]] const std::string& ReadCollectionId() const noexcept { return FReadCollectionId; }
  [[nodiscard]] const std::string& ThirdReadCollectionId() const noexcept {
    return FThirdReadCollectionId;
  }
  [[nodiscard]] const std::string& WriteCollectionId() const noexcept {
    return FWriteCollectionId;
  }

  // ---- Profiles -------------------------------------------------------------

  // Appends a profile, a copy of the last one when there is one; its position.
  int AddProfile();
  // The first active profile of any system id; null when none.
  [[nodiscard]] TComProfile* GetCurrentProfile() const;
  // The thread's profiles of SystemId become copies of ComProfiles (a reopen
  // is queued).
  void PushProfiles();
  // ComProfiles takes the thread's profiles of SystemId; they are not
  // pushed back.
  void PullProfiles();

  // ---- Commands ---------------------------------------------------------------
  // Each queues one command with SystemId on the thread; nothing without a
  // thread. A command whose right the logged-in user lacks is refused with a
  // level-1 message. A full queue refuses it with the thread's message.

  void CmdConnect();
  void CmdDisconnect();
  void CmdDownload(const std::string& fileName);
  void CmdTargetInfo();
  void CmdRead(std::uint32_t address, std::int32_t count);
  void CmdResetToBoot();
  void CmdReset();
  // ccWriteAndDelay for a delay other than 0, else ccWrite. An empty mask
  // writes every bit.
  void CmdWrite(std::uint32_t address, std::span<const std::uint8_t> data,
                std::span<const std::uint8_t> mask, std::int32_t delayMs) override;
  void CmdWriteAllParams();
  void CmdTerminal(const std::string& text);
  // Queues the option protocol_enabled (ccTerminalRawData).
  void PushProtocolEnabled();
  // Deletes the target's debug-information cache file first, so that the
  // upload reads the device.
  void CmdUploadDebugInfo();

  // ---- Status and settings ------------------------------------------------

  // The thread's status of SystemId; 3 (disconnected) without a thread.
  [[nodiscard]] std::int32_t GetConnectionStatus() const;
  [[nodiscard]] std::string GetConnectionString() const;
  [[nodiscard]] std::int32_t GetConnectionFRC() const;
  [[nodiscard]] std::vector<std::uint8_t> GetLastReadData() const;
  // True without a thread.
  [[nodiscard]] bool GetDebugInfoFromTarget() const;
  [[nodiscard]] bool GetProtocolEnabled() const noexcept { return FOptions.ProtocolEnabled(); }
  void SetProtocolEnabled(bool value);
  // ApplyDirectory of the directory part of path (Name becomes empty).
  void SetDirectory(const std::string& path);
  // FileName := path, with Name, the thread's folder, the users' default
  // name and the stored resources following.
  void ApplyDirectory(const std::string& path);

  // The override waiting for the thread, else the thread's, else empty.
  [[nodiscard]] std::string GetApplicationCodecId() const;
  [[nodiscard]] std::string GetApplicationCodecConfigText() const;
  void SetApplicationCodecId(std::string_view id);
  void SetApplicationCodecConfig(std::string_view text);
  // The configurations refreshed from the current ids and texts.
  TPluginConfig& GetApplicationCodecConfig();
  TPluginConfig& GetDebugInfoLoaderConfig();

  // No log-in required and nobody logged in, or one required and somebody is.
  [[nodiscard]] bool UserStateValid() const noexcept { return FUsers.UserStateValid(); }
  // False in an invalid user state; true with nobody logged in; else true
  // when the logged-in user holds every right of mask.
  [[nodiscard]] bool HasRight(std::uint32_t mask) const override { return FUsers.HasRight(mask); }

  // ---- Debug information --------------------------------------------------

  // Loads fileName through the loader plug-in; on success the project stops
  // taking debug information from the target and reports it (level 5).
  bool LoadDebugInfo(const std::string& fileName);
  void SetDebugInfoFromTarget(bool value);
  // Loads the blob the target delivered; false without a valid one.
  bool LoadDebugInfoFromTarget();
  // Frees parsed tables (a loader's stay).
  void DropDebugInfo();
  // Takes the bytes per address of loaded tables into the options (level 3).
  void CheckBytesPerAddress();

  // ---- Periodic step --------------------------------------------------------

  // Carries the received values of every read collection into the items
  // (under the thread's read-collection lock), then drops those samples.
  void RunPeriodic();

  // ---- Handlers ---------------------------------------------------------------

  // Change codes of the parts and of the project itself.
  void HandleChange(std::uint8_t code, const void* object);
  // Messages of the parts, the lists and the thread: to the group.
  void SendMessage(std::uint8_t level, const std::string& text);
  void HandleItemChange(TDataItemList& list, int index, bool settingsChanged, bool displayChanged,
                        bool valueChanged, bool minMaxChanged);

  // ---- TPartsProject ------------------------------------------------------------

  [[nodiscard]] std::string GetFileName() const override { return FFileName; }
  // The group's progress step (state 1, no text).
  void ProgressStep(const std::string& caption, std::uint8_t kind, std::int32_t value) override;

  // ---- TItemProject -----------------------------------------------------------

  [[nodiscard]] bool GetBigEndian() const override { return FOptions.Endianness() != 0; }
  [[nodiscard]] std::int32_t GetBytesPerAddress() const override;
  [[nodiscard]] std::int32_t GetAddressWidth() const override { return FOptions.AddressWidth(); }
  // A thread that reports SystemId connected.
  [[nodiscard]] bool GetConnected() const override;
  [[nodiscard]] TSymbolResolver* GetDebugInfo() const override;
  [[nodiscard]] TItemReadCollections* GetReadCollections() override;

 protected:
  // The project's own change: Modified.
  void DoChanged() override { SetModified(true); }

 private:
  // TItemReadCollections over the thread.
  [[nodiscard]] int IndexOfReadCollection(std::string_view id) const override;
  void AddReadCollectionArea(int index, shared::TAddressValue address, std::int32_t size,
                             std::int32_t elementSize, bool bigEndian) override;
  bool GetReadCollectionValues(int index, shared::TAddressValue address, std::int32_t size,
                               std::int32_t elementSize, bool bigEndian,
                               std::vector<std::vector<std::uint8_t>>& samples,
                               std::vector<double>& times, bool& changed) override;

  // Thread events (set by a project of system id 0).
  void HandleThreadCommand(TComThread& thread, std::int32_t systemId, TComCommandCode code,
                           bool success);
  void HandleLoginRequest(TComThread& thread, std::int32_t systemId, const std::string& targetName,
                          std::string& userName, std::string& password, bool& accepted);
  void HandleProgress(const std::string& caption, std::uint8_t kind, std::uint8_t state,
                      std::int32_t value, const std::string& text);
  void HandleProfilesChanged(std::uint8_t kind, std::int32_t systemId);
  void HookThread(TComThread& thread);
  void UnhookThread(TComThread& thread);
  void LeaveThread();
  void BindDebugInfoLoader();

  // A thread is attached and the user holds right (0: none needed); a
  // missing right is reported at level 1 naming the operation.
  bool MayRun(std::uint32_t right, const char* operation);
  // Queues code with params when MayRun.
  void Queue(TComCommandCode code, std::unique_ptr<TComCommandParams> params, std::uint32_t right,
             const char* operation);

  // Hook handlers of the single configurations and the options.
  void ApplicationCodecConfigChanged();
  void DebugInfoLoaderConfigChanged();
  void OptionsChanged();

  TProjectEnvironment* const FEnvironment;  // not owned; may be null
  plugin_host::TPluginAppCodec* FApplicationCodec = nullptr;  // the group's; not owned
  TPluginConfig FApplicationCodecConfig;
  TFileList FApplicationFiles{&TFileList::CreateAs<TApplicationFileEntry>};
  std::string FName;
  std::string FHistoryReadCollectionId;
  std::string FSecondReadCollectionId;
  TWindowItemList FCharts{kWindowKindChart};
  TComProfiles FComProfiles;
  TComThread* FComThread = nullptr;  // the pool's; not owned
  std::vector<std::unique_ptr<TDataItemList>> FDataItemLists;
  TDebugInfoWrapper FDebugInfo;
  TFileList FDebugInfoFiles{&TFileList::CreateAs<TDebugInfoFileEntry>};
  TPluginConfig FDebugInfoLoaderConfig;
  TWindowItemList FDesktops{kWindowKindDesktop};
  TResourceManager FResources;
  std::string FThirdReadCollectionId;
  TWindowItemList FScripts{kWindowKindScript};
  std::string FFileName;
  std::string FId;
  TWindowItem FTerminal;
  bool FModified = false;
  std::string FApplicationCodecIdOverride;
  std::string FApplicationCodecConfigOverride;
  TProjectOptions FOptions;
  TProjectGroupLink* FGroup = nullptr;  // not owned
  shared::TTargetSystem FTargetSystem;
  std::string FReadCollectionId;
  TWindowItemList FTables{kWindowKindTable};
  TUserAdministration FUsers;
  TWindowItemList* const FWindowItemEntry = &FTables;  // where new window items enter
  std::string FWriteCollectionId;
  // This project set the thread's event handlers and clears them on leaving.
  bool FHooksThread = false;
  // Profiles are being copied from the thread: they are not pushed back.
  bool FPullingProfiles = false;
};

}  // namespace surpio::runtime
