#pragma once
// Raw byte contents of a window item, stored with the item's XML either
// inline as hexadecimal text or in a side file of the project folder, packed
// or not.

#include <cstdint>
#include <string>

#include "shared/base/memory_stream.h"

namespace surpio::shared {
class TXmlNode;
}

namespace surpio::runtime {

class TWindowItem;

// Pack formats of the contents: 0 none, 1 "lzo", 2 "zlib".
inline constexpr std::uint8_t kBlobPackNone = 0;
inline constexpr std::uint8_t kBlobPackLzo = 1;
inline constexpr std::uint8_t kBlobPackZlib = 2;

// Pack method of a pack format: 3 for "lzo", 4 for "zlib", 0 (stored as they
// are) for any other value.
[[nodiscard]] int BlobPackMethod(std::uint8_t packFormat) noexcept;
// Side-file extension of a pack format: ".lzo", ".zlib", else ".dat".
[[nodiscard]] std::string BlobFileExtension(std::uint8_t packFormat);

// Largest side file a blob reads (bytes).
inline constexpr std::size_t kMaxBlobFileSize = std::size_t{256} << 20;

class TBlobItem {
 public:
  // owner: the item that holds the blob (not owned; may be null for a blob on
  // its own, which then reports nowhere and has no side file).
  explicit TBlobItem(TWindowItem* owner) noexcept : FOwner(owner) {}
  TBlobItem(const TBlobItem&) = delete;
  TBlobItem& operator=(const TBlobItem&) = delete;

  [[nodiscard]] bool ExternalFile() const noexcept { return FExternalFile; }
  void SetExternalFile(bool value) noexcept { FExternalFile = value; }
  [[nodiscard]] std::uint8_t PackFormat() const noexcept { return FPackFormat; }
  void SetPackFormat(std::uint8_t value) noexcept { FPackFormat = value; }
  [[nodiscard]] TWindowItem* Owner() const noexcept { return FOwner; }
  [[nodiscard]] shared::TMemoryStream& Contents() noexcept { return FContents; }
  [[nodiscard]] const shared::TMemoryStream& Contents() const noexcept { return FContents; }
  [[nodiscard]] bool IsEmpty() const noexcept { return FContents.Size() == 0; }

  // The side file's name without extension: WindowItemFolder(project folder,
  // item kind) + the file-name part of the project's FileName with every "."
  // turned into "_" + the item's Id, e.g. "/p/metadata/chart/plant_xml_ab12_".
  // Empty when the blob has no owner item, the item no project, the project
  // no folder, or createFolder is true and the folder cannot be created.
  [[nodiscard]] std::string GetFileName(bool createFolder) const;

  // Reads external_file and pack_format (missing ones keep their value), then
  // replaces Contents by the side file's or the contents element's bytes,
  // unpacked by the pack format. Nothing for a null node. Failures never
  // propagate: they are reported at level 1 through the owner item and leave
  // Contents empty or as far as it got.
  void LoadFromXml(const shared::TXmlNode* node);
  // Adds external_file and pack_format; unless Contents is empty, then writes
  // the (packed) bytes to the side file (created owner-only) or adds them as
  // a contents element of hexadecimal text (empty when packing fails). When
  // packing fails the side file is removed, so that older contents cannot
  // come back on the next load. Nothing for a null node; failures as in
  // LoadFromXml.
  void SaveToXml(shared::TXmlNode* node);

 private:
  void Report(const std::string& text) const;
  void LoadSideFile(int method);
  void LoadInline(const shared::TXmlNode& node, int method);
  void SaveSideFile(int method);
  void SaveInline(shared::TXmlNode& node, int method);
  // A side file name with extension, or empty after reporting why there is none.
  [[nodiscard]] std::string SideFile(bool createFolder, const char* action) const;

  bool FExternalFile = false;
  std::uint8_t FPackFormat = kBlobPackNone;
  TWindowItem* FOwner;
  shared::TMemoryStream FContents;
};

}  // namespace surpio::runtime
