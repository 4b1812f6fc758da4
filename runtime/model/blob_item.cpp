/*
 * Loads and saves a window item's binary contents with the item's XML node. The contents go either
 * inline as hexadecimal text or into a side file in the project's folder for that item kind, raw
 * or packed by the method the stored pack format selects. LoadFromXml and SaveToXml handle the two
 * flags first and then take the side-file or inline path, with the side file named through
 * SideFile and GetFileName. Exceptions from either are caught and sent to the owner as kLevelError
 * messages.
 */
#include "runtime/model/blob_item.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "runtime/model/owner_only_file.h"
#include "runtime/model/parts_project.h"
#include "runtime/model/window_item.h"
#include "shared/base/error.h"
#include "shared/base/folders.h"
#include "shared/base/hex_text.h"
#include "shared/base/paths.h"
#include "shared/pack/pack.h"
#include "shared/xml/xml.h"

namespace surpio::runtime {

namespace {

constexpr std::uint8_t kLevelError = 1;

std::vector<std::uint8_t> ReadSideFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw shared::IoError(fileName, "cannot open window item contents");
  std::vector<std::uint8_t> bytes;
  char chunk[64 * 1024];
  // At the end of the file a short read sets the fail state after gcount has counted the partial
  // chunk, which ends the loop; bad() below tells a read error apart from that end.
  while (in) {
    in.read(chunk, sizeof(chunk));
    const auto got = static_cast<std::size_t>(in.gcount());
    // The test is written as a subtraction so it cannot overflow: bytes.size() never exceeds
    // kMaxBlobFileSize, so the difference stays valid.
    if (got > kMaxBlobFileSize - bytes.size()) {
      throw shared::FormatError("window item contents larger than " +
                                std::to_string(kMaxBlobFileSize) + " bytes: " + fileName);
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (in.bad()) throw shared::IoError(fileName, "cannot read window item contents");
  return bytes;
}

std::string_view AsText(std::span<const std::uint8_t> bytes) {
  // A view over the bytes without copying; it is valid only while they live.
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

int BlobPackMethod(std::uint8_t packFormat) noexcept {
  switch (packFormat) {
    case kBlobPackLzo:
      return shared::kPackLzo;
    case kBlobPackZlib:
      return shared::kPackZlib;
    default:
      // Unknown formats map to 0, which loads and saves the contents unpacked, in line with the
      // ".dat" extension below.
      return 0;
  }
}

std::string BlobFileExtension(std::uint8_t packFormat) {
  switch (packFormat) {
    case kBlobPackLzo:
      return ".lzo";
    case kBlobPackZlib:
      return ".zlib";
    default:
      return ".dat";
  }
}

std::string TBlobItem::GetFileName(bool createFolder) const {
  if (FOwner == nullptr) return {};
  const TPartsProject* project = FOwner->Project();
  if (project == nullptr) return {};
  const std::string fileName = project->GetFileName();
  // Without a folder the name would be relative to the working directory.
  const std::string directory = project->GetDirectory();
  if (fileName.empty() || directory.empty()) return {};
  const std::string folder = shared::WindowItemFolder(directory, FOwner->Kind());
  if (createFolder && !shared::ForceFolders(folder)) return {};
  const std::size_t slash = fileName.find_last_of("/\\");
  // Example: "plant.spp" becomes "plant_spp", and an Id of "w1" gives folder + "plant_sppw1";
  // SideFile then adds the pack extension.
  std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  for (char& c : base) {
    if (c == '.') c = '_';
  }
  // The Id holds only 0-9, a-z and "_" (TWindowItem::SetId): the name stays
  // inside the folder.
  return folder + base + FOwner->Id();
}

void TBlobItem::Report(const std::string& text) const {
  if (FOwner != nullptr) FOwner->ReportMessage(kLevelError, text);
}

std::string TBlobItem::SideFile(bool createFolder, const char* action) const {
  const std::string id = FOwner != nullptr ? FOwner->Id() : std::string{};
  // Asked first without creating, so a project without a folder is reported apart from a folder
  // that cannot be made.
  const std::string name = GetFileName(false);
  if (name.empty()) {
    Report(std::string("Cannot ") + action + " the contents of window item \"" + id +
           "\": the project has no folder for them.");
    return {};
  }
  if (createFolder && GetFileName(true).empty()) {
    Report(std::string("Cannot ") + action + " the contents of window item \"" + id +
           "\": folder \"" + shared::ExtractDir(name) + "\" cannot be created.");
    return {};
  }
  return name + BlobFileExtension(FPackFormat);
}

void TBlobItem::LoadFromXml(const shared::TXmlNode* node) {
  if (node == nullptr) return;
  try {
    FExternalFile = node->ReadBool("external_file", FExternalFile);
    // Missing values keep the current ones; only the low 8 bits of the number are kept, so 257
    // becomes 1.
    FPackFormat = static_cast<std::uint8_t>(node->ReadInteger("pack_format", FPackFormat) & 0xFF);
    const int method = BlobPackMethod(FPackFormat);
    // Cleared before loading, so a side file not saved yet or a missing contents node leaves the
    // item empty.
    FContents.Clear();
    if (FExternalFile) {
      LoadSideFile(method);
    } else {
      LoadInline(*node, method);
    }
    // Rewound so that readers start at the first byte; an exception skips this.
    FContents.SetPosition(0);
  } catch (const std::exception& error) {
    Report(error.what());
  }
}

void TBlobItem::LoadSideFile(int method) {
  const std::string file = SideFile(false, "load");
  if (file.empty()) return;
  std::error_code ec;
  // A status that cannot be read counts as absent, like a missing file.
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return;  // nothing saved yet: stays empty
  // A pipe or device under that name would block or never end.
  if (!std::filesystem::is_regular_file(status)) {
    throw shared::IoError(file, "window item contents are no regular file");
  }
  std::vector<std::uint8_t> bytes = ReadSideFile(file);
  if (method == 0) {
    FContents.Write(bytes);
    return;
  }
  shared::TMemoryStream packed(std::move(bytes));
  if (!shared::UnpackStream(packed, FContents, method)) {
    // Partly unpacked output is dropped, so the item is left empty.
    FContents.Clear();
    Report("Window item contents in \"" + file + "\" cannot be unpacked.");
  }
}

void TBlobItem::LoadInline(const shared::TXmlNode& node, int method) {
  const shared::TXmlNode* contents = node.Children().NodeByName("contents");
  // SaveToXml writes no contents node for empty contents, so a missing node means empty.
  if (contents == nullptr) return;
  const std::string text = contents->GetValue();
  if (method == 0) {
    if (!shared::HexTextToStream(FContents, text)) {
      Report("Window item contents are no hexadecimal text.");
    }
    return;
  }
  shared::TMemoryStream packed;
  // The hex text is decoded into a temporary stream first; if either step fails, what was already
  // unpacked is dropped.
  if (!shared::HexTextToStream(packed, text) || !shared::UnpackStream(packed, FContents, method)) {
    FContents.Clear();
    Report("Window item contents cannot be unpacked.");
  }
}

void TBlobItem::SaveToXml(shared::TXmlNode* node) {
  if (node == nullptr) return;
  try {
    node->Children().Add("external_file").SetAsBoolean(FExternalFile);
    node->Children().Add("pack_format").SetAsInteger(FPackFormat);
    // The flags are written even for empty contents, but neither a contents node nor a side file
    // is.
    if (IsEmpty()) return;
    const int method = BlobPackMethod(FPackFormat);
    if (FExternalFile) {
      SaveSideFile(method);
    } else {
      SaveInline(*node, method);
    }
  } catch (const std::exception& error) {
    Report(error.what());
  }
}

void TBlobItem::SaveSideFile(int method) {
  const std::string file = SideFile(true, "save");
  if (file.empty()) return;
  if (method == 0) {
    WriteOwnerOnlyFile(file, AsText(FContents.Memory()));
    return;
  }
  // Rewound so that packing starts from the beginning of the contents.
  FContents.SetPosition(0);
  shared::TMemoryStream packed;
  if (shared::PackStream(FContents, packed, method)) {
    WriteOwnerOnlyFile(file, AsText(packed.Memory()));
    return;
  }
  // An older side file would bring back contents that are gone.
  std::error_code ec;
  std::filesystem::remove(file, ec);
  Report("Window item contents cannot be packed; \"" + file + "\" is not written.");
}

void TBlobItem::SaveInline(shared::TXmlNode& node, int method) {
  shared::TXmlNode& contents = node.Children().Add("contents");
  if (method == 0) {
    contents.SetValue(shared::StreamToHexText(FContents));
    return;
  }
  FContents.SetPosition(0);
  shared::TMemoryStream packed;
  if (shared::PackStream(FContents, packed, method)) {
    contents.SetValue(shared::StreamToHexText(packed));
  } else {
    contents.SetValue("");
    Report("Window item contents cannot be packed; they are not saved.");
  }
}

}  // namespace surpio::runtime
