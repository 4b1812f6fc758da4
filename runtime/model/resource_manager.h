#pragma once
// Resource files of a project, kept in a storage folder inside the project
// folder (metadata/resources/): checked for presence and carried over when
// the project folder changes.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace surpio::runtime {

class TPartsProject;
class TUpdatable;

// One resource file. Its storage file is StorageName + "." + Extension in the
// storage folder.
class TResourceItem {
 public:
  // storageName and extension must be plain file-name parts (not empty, no
  // "/", "\" or NUL, not "." or ".."), else InvalidArgument: they name a file
  // inside the storage folder.
  TResourceItem(std::string name, std::string storageName, std::string extension,
                std::uint8_t stored);

  // The name used in messages.
  [[nodiscard]] const std::string& Name() const noexcept { return FName; }
  // Without the dot.
  [[nodiscard]] const std::string& Extension() const noexcept { return FExtension; }
  // 1: the file lies in the project storage; any other value: it does not.
  [[nodiscard]] std::uint8_t Stored() const noexcept { return FStored; }
  void SetStored(std::uint8_t value) noexcept { FStored = value; }
  [[nodiscard]] const std::string& StorageName() const noexcept { return FStorageName; }
  // StorageName + "." + Extension.
  [[nodiscard]] std::string StorageFileName() const;
  // What the resource's user keeps with it; freed with the item.
  [[nodiscard]] std::any& Data() noexcept { return FData; }

 private:
  std::string FName;
  std::string FExtension;
  std::uint8_t FStored;
  std::string FStorageName;
  std::any FData;
};

class TResourceManager {
 public:
  using TNotifyEvent = std::function<void(std::uint8_t code, TUpdatable* object)>;
  using TMessageEvent = std::function<void(std::uint8_t level, const std::string& text)>;

  // project: not owned, may be null (then there is no storage folder).
  TResourceManager(TPartsProject* project, TNotifyEvent onChange, TMessageEvent onMessage);
  TResourceManager(const TResourceManager&) = delete;
  TResourceManager& operator=(const TResourceManager&) = delete;
  ~TResourceManager();

  // Adds item, keyed by its Name; InvalidArgument for a null item or a name
  // already held. The reference lives as long as the manager.
  TResourceItem& Add(std::unique_ptr<TResourceItem> item);
  // The item named name; null when there is none.
  [[nodiscard]] TResourceItem* Find(std::string_view name) const;
  [[nodiscard]] int Count() const noexcept { return static_cast<int>(FItems.size()); }

  // ResourcesFolder of the project's folder ("<folder>metadata/resources/"),
  // created with its missing parents when createFolder is true. Empty when
  // the project has no folder: a storage in the working directory is no
  // storage of the project.
  [[nodiscard]] std::string StorageFolder(bool createFolder) const;
  // Level 2 "Resource file not found in project storage: <name>" for every
  // stored item whose file is not in the storage folder.
  void CheckStorage() const;
  // Copies every stored item's file from the storage of oldDirectory into
  // this project's storage (created first), replacing a file there and
  // keeping the modification time; a missing source file is skipped, a
  // failed copy gives level 1 "Failed to copy resource file: <name>". Then
  // CheckStorage. For TProject.ApplyDirectory when the folder changes.
  void CopyFromFolder(std::string_view oldDirectory);

 private:
  void Message(std::uint8_t level, const std::string& text) const;

  std::vector<std::unique_ptr<TResourceItem>> FItems;
  std::unordered_map<std::string, TResourceItem*> FIndex;
  TNotifyEvent FOnChange;
  TMessageEvent FOnMessage;
  TPartsProject* FProject;
};

}  // namespace surpio::runtime
