/*
 * Holds a project's resource items in an owning vector plus an index by name, and checks and
 * carries over their files in the project's storage folder. The constructor accepts only plain
 * storage names and extensions, so each storage file lies directly inside that folder.
 * StorageFolder derives the folder from the project's directory. CheckStorage warns about every
 * stored item whose file is missing, and CopyFromFolder copies the files from an old folder's
 * storage and then runs CheckStorage. Messages reach the owner through the message callback when
 * it is set.
 */
#include "runtime/model/resource_manager.h"

#include <filesystem>
#include <system_error>

#include "runtime/model/parts_project.h"
#include "shared/base/error.h"
#include "shared/base/folders.h"
#include "shared/base/paths.h"

namespace surpio::runtime {

namespace {

constexpr std::uint8_t kLevelError = 1;
constexpr std::uint8_t kLevelWarning = 2;

void CheckFileNamePart(const std::string& text, const char* what) {
  // The NUL goes into a three-character string_view, since a plain literal would end at it. "a.b"
  // passes; "", "..", and "x/y" throw.
  const bool plain = !text.empty() && text != "." && text != ".." &&
                     text.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
  if (!plain) throw shared::InvalidArgument(std::string(what) + " is no plain file name: " + text);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // The error-code form makes an unreadable path count as missing instead of throwing.
  return std::filesystem::exists(path, ec);
}

// Replaces target by a copy of source with source's modification time.
bool CopyKeepingTime(const std::string& source, const std::string& target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The same file under another name (the folder text changed, not the folder).
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return true;
  // Every failure comes back as false, and the caller writes the message.
  if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) return false;
  const fs::file_time_type time = fs::last_write_time(source, ec);
  if (ec) return false;
  fs::last_write_time(target, time, ec);
  return !ec;
}

}  // namespace

TResourceItem::TResourceItem(std::string name, std::string storageName, std::string extension,
                             std::uint8_t stored)
    : FName(std::move(name)),
      FExtension(std::move(extension)),
      FStored(stored),
      FStorageName(std::move(storageName)) {
  // Checks the stored members, after they have been moved in.
  CheckFileNamePart(FStorageName, "resource storage name");
  CheckFileNamePart(FExtension, "resource extension");
}

std::string TResourceItem::StorageFileName() const { return FStorageName + "." + FExtension; }

TResourceManager::TResourceManager(TPartsProject* project, TNotifyEvent onChange,
                                   TMessageEvent onMessage)
    : FOnChange(std::move(onChange)), FOnMessage(std::move(onMessage)), FProject(project) {}

TResourceManager::~TResourceManager() = default;

TResourceItem& TResourceManager::Add(std::unique_ptr<TResourceItem> item) {
  if (!item) throw shared::InvalidArgument("a resource item must not be null");
  // Names are unique. A duplicate is rejected before the item is stored, so the item is freed when
  // the exception leaves.
  if (FIndex.contains(item->Name())) {
    throw shared::InvalidArgument("resource already held: " + item->Name());
  }
  TResourceItem& added = *item;
  FItems.push_back(std::move(item));
  // The index points at the item itself, which stays in place when the vector grows, because the
  // vector moves only the unique_ptrs.
  FIndex.emplace(added.Name(), &added);
  return added;
}

TResourceItem* TResourceManager::Find(std::string_view name) const {
  // The map is keyed by std::string, so the view is copied into one for the lookup.
  const auto found = FIndex.find(std::string(name));
  return found == FIndex.end() ? nullptr : found->second;
}

std::string TResourceManager::StorageFolder(bool createFolder) const {
  if (FProject == nullptr) return {};
  const std::string directory = FProject->GetDirectory();
  // A project without a folder gives an empty text, and nothing is created.
  if (directory.empty()) return {};
  std::string folder = shared::ResourcesFolder(directory);
  if (createFolder) shared::ForceFolders(folder);
  return folder;
}

void TResourceManager::Message(std::uint8_t level, const std::string& text) const {
  if (FOnMessage) FOnMessage(level, text);
}

void TResourceManager::CheckStorage() const {
  const std::string folder = StorageFolder(false);
  for (const auto& item : FItems) {
    if (item->Stored() != 1) continue;
    // The folder text and the file name are joined directly: ResourcesFolder ends with a
    // separator. Without a folder, every stored item is reported.
    if (folder.empty() || !Exists(folder + item->StorageFileName())) {
      Message(kLevelWarning, "Resource file not found in project storage: " + item->Name());
    }
  }
}

void TResourceManager::CopyFromFolder(std::string_view oldDirectory) {
  bool anyStored = false;
  for (const auto& item : FItems) anyStored = anyStored || item->Stored() == 1;
  // Nothing is created or copied unless some item is stored and an old folder is given;
  // CheckStorage still runs either way.
  if (anyStored && !oldDirectory.empty()) {
    const std::string source = shared::ResourcesFolder(oldDirectory);
    // The new storage may not exist yet; without it every copy would fail.
    const std::string target = StorageFolder(true);
    for (const auto& item : FItems) {
      if (item->Stored() != 1) continue;
      const std::string from = source + item->StorageFileName();
      if (!Exists(from)) continue;
      // With an empty target (no project folder), each source file that exists is reported as
      // failed.
      if (target.empty() || !CopyKeepingTime(from, target + item->StorageFileName())) {
        Message(kLevelError, "Failed to copy resource file: " + item->Name());
      }
    }
  }
  // Always runs, so files still missing after the copy are warned about as well.
  CheckStorage();
}

}  // namespace surpio::runtime
