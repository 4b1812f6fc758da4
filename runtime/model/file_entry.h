#pragma once
// Entries of a project's file lists: application (firmware) files and
// debug-information files.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/model/base_object.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TFileList;

// Change codes of file lists and their entries.
inline constexpr std::uint8_t kChangeFileAdded = 6;
// Also sent for the old and the new default entry when the default changes.
inline constexpr std::uint8_t kChangeFileChanged = 7;
// An entry removed or extracted.
inline constexpr std::uint8_t kChangeFileRemoved = 8;
inline constexpr std::uint8_t kChangeFileListChanged = 9;

class TFileEntry : public TBaseObject {
 public:
  TFileEntry() = default;

  // From a TFileEntry (or descendant) only: its FilePath through the setter.
  void Assign(const TBaseObject& source) override;
  // other is present and has the same FilePath (exact comparison).
  [[nodiscard]] virtual bool IsEqual(const TFileEntry* other) const;
  // file_path into FilePath without notification (missing: kept). Nothing
  // for a null node.
  virtual void LoadFromXml(const shared::TXmlNode* node);
  // Adds file_path. Nothing for a null node.
  virtual void SaveToXml(shared::TXmlNode* node) const;

  [[nodiscard]] const std::string& FilePath() const noexcept { return FFilePath; }
  void SetFilePath(std::string_view value);
  [[nodiscard]] TFileList* OwnerList() const noexcept { return FOwnerList; }
  // Takes the entry out of its current list (not freed) unless list is that
  // list, and makes list its OwnerList; the caller adds the returned entry
  // to list. Returns the entry taken out, which the caller now owns; null
  // when it was in no list or list is its list already.
  [[nodiscard]] std::unique_ptr<TFileEntry> SetOwnerList(TFileList* list);

 protected:
  // Code 7 through the owner list.
  void DoChanged() override;

 private:
  friend class TFileList;
  std::string FFilePath;
  TFileList* FOwnerList = nullptr;
};

// An application (firmware) file.
class TApplicationFileEntry final : public TFileEntry {};

// A debug-information file. Link and Mode are stored, compared and copied,
// not interpreted.
class TDebugInfoFileEntry final : public TFileEntry {
 public:
  TDebugInfoFileEntry() = default;

  // From a TDebugInfoFileEntry only, in one update: path, Mode, Link.
  void Assign(const TBaseObject& source) override;
  // The path, and other is a debug-information entry with equal Link and Mode.
  [[nodiscard]] bool IsEqual(const TFileEntry* other) const override;
  // The path, then mode (low byte) and link through the setters, in one update.
  void LoadFromXml(const shared::TXmlNode* node) override;
  // file_path, then mode and link as decimal text.
  void SaveToXml(shared::TXmlNode* node) const override;

  [[nodiscard]] bool Link() const noexcept { return FLink; }
  void SetLink(bool value);
  [[nodiscard]] std::uint8_t Mode() const noexcept { return FMode; }
  void SetMode(std::uint8_t value);

 private:
  bool FLink = false;
  std::uint8_t FMode = 1;
};

}  // namespace surpio::runtime
