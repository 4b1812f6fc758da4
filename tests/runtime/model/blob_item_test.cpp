/*
 * Tests how a window item saves and loads its blob contents: either inline in the item's XML as
 * hex text, or in a side file under the project's metadata folder, packed by the chosen format.
 * Each test builds items in a fake parts project and saves them through the item's XML. It checks
 * the stored bytes directly, unpacking them with the shared pack functions, then loads the text
 * into a second item to confirm the round trip. Failures surface as messages collected by the
 * project, so most tests also count project.Messages after each save or load.
 */
#include "runtime/model/blob_item.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/model/window_item.h"
#include "runtime/model/window_item_list.h"
#include "shared/base/hex_text.h"
#include "shared/pack/pack.h"
#include "shared/xml/xml.h"
#include "tests/runtime/model/items_test_util.h"

namespace surpio::runtime {
namespace {

using shared::TXmlNode;
using testing::SavedText;
using testing::TDoc;
using testing::TFakePartsProject;
using testing::TTempFolder;

// Bytes that pack well in their first half and not in their second.
std::vector<std::uint8_t> SampleBytes() {
  std::vector<std::uint8_t> bytes;
  // The first 600 bytes repeat the run 0 to 6.
  for (int i = 0; i < 600; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 7));
  // The fixed seed gives every run and every pack format the same 1200 bytes.
  std::uint32_t x = 12345;
  for (int i = 0; i < 600; ++i) {
    x = x * 1103515245u + 12345u;
    // Only the top byte of each step is kept; the low bits of such a generator repeat in short
    // cycles.
    bytes.push_back(static_cast<std::uint8_t>(x >> 24));
  }
  return bytes;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as stored; a file that cannot be opened yields an empty vector.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view text) {
  // The temporary stream flushes and closes at the end of the statement, so the file is complete
  // when the call returns.
  std::ofstream(path, std::ios::binary) << text;
}

// An item of kind in the project's list, with saved blob contents.
TWindowItem& AddItem(TFakePartsProject& project, std::uint8_t kind, std::string_view id) {
  auto created = std::make_unique<TWindowItem>();
  created->SetKind(kind);
  created->SetId(id);
  created->SetSaveBlobContents(true);
  // The reference is taken before the pointer moves into the list; the list owns the item from
  // then on, at the same address.
  TWindowItem& item = *created;
  project.WindowListOfKind(kind)->Add(std::move(created));
  return item;
}

// The item's XML text, and that text loaded into a new item of the same
// kind, Id and project.
std::string SaveItem(TWindowItem& item) {
  return SavedText([&](TXmlNode& root) { item.SaveToXml(&root, ""); });
}
std::vector<std::uint8_t> LoadedBytes(TFakePartsProject& project, std::uint8_t kind,
                                      const std::string& text) {
  // A different Id is used here so that a side file can only be found through the Id read from the
  // text.
  TWindowItem& item = AddItem(project, kind, "other");
  TDoc doc(text);
  item.LoadFromXml(&doc.Root(), "");
  // The returned bytes are already unpacked, whatever pack format the text names, so callers
  // compare them with SampleBytes directly.
  return item.Blob().Contents().Bytes();
}

// PackFormat is the value set on the blob, Method the shared pack method that undoes its storage
// (0 for unpacked bytes), and Extension the side file's ending.
struct PackCase {
  std::uint8_t PackFormat;
  int Method;
  const char* Extension;
};

class BlobPackFormat : public ::testing::TestWithParam<PackCase> {};

// With inline storage the item's XML gets an item_blobcontents element holding pack_format and the
// packed bytes as hex text in contents.
TEST_P(BlobPackFormat, InlineRoundTrip) {
  const PackCase c = GetParam();
  TFakePartsProject project;
  TWindowItem& item = AddItem(project, kWindowKindChart, "_c1_");
  item.Blob().SetPackFormat(c.PackFormat);
  item.Blob().Contents().Write(SampleBytes());
  const std::string text = SaveItem(item);

  TDoc doc(text);
  const TXmlNode* blob = doc.Root().Children().NodeByName("item_blobcontents");
  ASSERT_NE(blob, nullptr);
  // pack_format is written as given, including the unknown 7 of the last case.
  EXPECT_EQ(blob->ReadInteger("pack_format", -1), c.PackFormat);
  std::vector<std::uint8_t> stored;
  shared::TMemoryStream hex;
  ASSERT_TRUE(shared::HexTextToStream(hex, blob->ReadString("contents", "")));
  stored = hex.Bytes();
  // Method 0 means the bytes were stored unpacked, as for kBlobPackNone and for format 7.
  if (c.Method != 0) stored = shared::Unpack(stored, c.Method);
  EXPECT_EQ(stored, SampleBytes());

  EXPECT_EQ(LoadedBytes(project, kWindowKindChart, text), SampleBytes());
  EXPECT_TRUE(project.Messages.empty());
}

TEST_P(BlobPackFormat, SideFileRoundTrip) {
  const PackCase c = GetParam();
  TTempFolder folder;
  // The folder of this project file decides where side files land, and its dots become underscores
  // in the side file's name.
  TFakePartsProject project(folder.Path() + "plant.v2.qvp");
  TWindowItem& item = AddItem(project, kWindowKindChart, "_c1_");
  item.Blob().SetExternalFile(true);
  item.Blob().SetPackFormat(c.PackFormat);
  item.Blob().Contents().Write(SampleBytes());
  const std::string text = SaveItem(item);

  // Worked name: plant.v2.qvp becomes plant_v2_qvp, the Id _c1_ is appended and the kind chart
  // picks the subfolder, giving metadata/chart/plant_v2_qvp_c1_ plus the extension of the pack
  // format.
  const std::string file = std::string("metadata/chart/plant_v2_qvp_c1_") + c.Extension;
  EXPECT_EQ(folder.Files(), std::vector<std::string>{file});
  // GetFileName gives the full side-file path without its extension, which follows from the pack
  // format.
  EXPECT_EQ(item.Blob().GetFileName(false) + c.Extension, folder.Path() + file);
  std::vector<std::uint8_t> stored = ReadFile(folder.Path() + file);
  if (c.Method != 0) stored = shared::Unpack(stored, c.Method);
  EXPECT_EQ(stored, SampleBytes());
  struct stat info {};
  ASSERT_EQ(::stat((folder.Path() + file).c_str(), &info), 0);
  // The side file is created readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // With an external file the XML carries no contents element at all.
  EXPECT_EQ(text.find("<contents>"), std::string::npos);

  // The loading item takes the saved Id from the text, so it finds the file.
  EXPECT_EQ(LoadedBytes(project, kWindowKindChart, text), SampleBytes());
  EXPECT_TRUE(project.Messages.empty());
}

// The last case gives a pack format the code does not know: the XML keeps 7, but the bytes go out
// unpacked into a .dat file.
INSTANTIATE_TEST_SUITE_P(Formats, BlobPackFormat,
                         ::testing::Values(PackCase{kBlobPackNone, 0, ".dat"},
                                           PackCase{kBlobPackLzo, shared::kPackLzo, ".lzo"},
                                           PackCase{kBlobPackZlib, shared::kPackZlib, ".zlib"},
                                           PackCase{7, 0, ".dat"}));

// An empty blob writes just its two settings and creates neither a side file nor the metadata
// folder, even with external storage and LZO packing set.
TEST(BlobItem, EmptyContentsWriteTwoElementsAndNoFile) {
  TTempFolder folder;
  TFakePartsProject project(folder.Path() + "p.qvp");
  TWindowItem& item = AddItem(project, kWindowKindTable, "_t_");
  item.Blob().SetExternalFile(true);
  item.Blob().SetPackFormat(kBlobPackLzo);
  // Both settings are saved as integers, with LZO as pack_format 1.
  EXPECT_EQ(SavedText([&](TXmlNode& root) { item.Blob().SaveToXml(&root); }),
            "<root>\n"
            "  <external_file>1</external_file>\n"
            "  <pack_format>1</pack_format>\n"
            "</root>\n");
  EXPECT_TRUE(folder.Files().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "metadata"));
}

// Ids read from XML that contain dots, slashes or backslashes are rewritten, so the side file
// cannot leave the project folder.
TEST(BlobItem, HostileIdsStayInsideTheProjectFolder) {
  struct Case {
    const char* Id;
    const char* File;
  };
  // Letters go lower case, each dot, slash and backslash becomes an underscore, and the result is
  // wrapped in underscores: ../x gives _ + ___x + _ = ____x_.
  for (const Case c : {Case{"../x", "____x_"}, Case{"A/B", "_a_b_"}, Case{"..\\..\\y", "_______y_"},
                       Case{"a/../../../b", "_a__________b_"}}) {
    TTempFolder sandbox;
    const std::string projectFolder = sandbox.Path() + "proj/";
    std::filesystem::create_directory(projectFolder);
    TFakePartsProject project(projectFolder + "p.qvp");
    TDoc doc(std::string("<root><item_id>") + c.Id +
             "</item_id><item_save_blobcontents>1</item_save_blobcontents>"
             "<item_blobcontents><external_file>1</external_file>"
             "<pack_format>0</pack_format></item_blobcontents></root>");
    TWindowItem& item = AddItem(project, kWindowKindTable, "x");
    // Loading replaces the Id x with the rewritten one from the text.
    item.LoadFromXml(&doc.Root(), "");
    EXPECT_EQ(item.Id(), c.File) << c.Id;
    item.Blob().Contents().Write(std::vector<std::uint8_t>{1, 2, 3});
    (void)SaveItem(item);
    // Exactly one file exists in the whole sandbox, below proj/metadata/table.
    EXPECT_EQ(sandbox.Files(),
              std::vector<std::string>{std::string("proj/metadata/table/p_qvp") + c.File + ".dat"})
        << c.Id;
  }
}

TEST(BlobItem, NoUsableFolderIsRefusedWithAMessage) {
  // A project file without a folder part: the side file would land in the
  // working directory.
  TFakePartsProject project("p.qvp");
  TWindowItem& item = AddItem(project, kWindowKindTable, "_t_");
  item.Blob().SetExternalFile(true);
  item.Blob().Contents().Write(std::vector<std::uint8_t>{1});
  // With no folder part the file name comes back empty, and the save that follows writes no file.
  EXPECT_EQ(item.Blob().GetFileName(true), "");
  const std::string text = SaveItem(item);
  // The relative path is checked against the working directory, where the file would otherwise
  // land.
  EXPECT_FALSE(std::filesystem::exists("metadata/table/p_qvp_t_.dat"));
  ASSERT_EQ(project.Messages.size(), 1u);
  EXPECT_EQ(project.Messages[0].Level, 1);
  EXPECT_NE(project.Messages[0].Text.find("has no folder"), std::string::npos);
  (void)LoadedBytes(project, kWindowKindTable, text);
  // Loading the same text meets the same missing folder and adds a second message.
  EXPECT_EQ(project.Messages.size(), 2u);

  // An item inside a folder reports through the folder's list.
  TWindowItem& folderItem = AddItem(project, kWindowKindTable, "_f_");
  // As a folder, the item saves its child, whose blob flag is set, so the child's refused side
  // file yields the third message.
  folderItem.SetFolder(true);
  auto child = std::make_unique<TWindowItem>();
  child->SetSaveBlobContents(true);
  child->Blob().SetExternalFile(true);
  child->Blob().Contents().Write(std::vector<std::uint8_t>{1});
  folderItem.Children().Add(std::move(child));
  (void)SaveItem(folderItem);
  EXPECT_EQ(project.Messages.size(), 3u);

  // A folder that cannot be made: a file stands where it should be.
  TTempFolder folder;
  // A plain file named metadata blocks creation of the metadata folder.
  WriteFile(folder.Path() + "metadata", "x");
  project.FileName = folder.Path() + "p.qvp";
  project.Messages.clear();
  (void)SaveItem(item);
  ASSERT_EQ(project.Messages.size(), 1u);
  EXPECT_NE(project.Messages[0].Text.find("cannot be created"), std::string::npos);

  // Without an owner list, or a list without project, there is no file name.
  TBlobItem alone(nullptr);
  EXPECT_EQ(alone.GetFileName(false), "");
  TWindowItemList list(kWindowKindTable);
  auto loose = std::make_unique<TWindowItem>();
  TWindowItem& unbound = *loose;
  list.Add(std::move(loose));
  EXPECT_EQ(unbound.Blob().GetFileName(false), "");
}

// A side file from an earlier save must not survive a later save whose packing fails, or a load
// would read stale bytes.
TEST(BlobItem, FailedPackLeavesNoStaleSideFile) {
  TTempFolder folder;
  TFakePartsProject project(folder.Path() + "p.qvp");
  TWindowItem& item = AddItem(project, kWindowKindChart, "_c_");
  item.Blob().SetExternalFile(true);
  item.Blob().SetPackFormat(kBlobPackLzo);
  item.Blob().Contents().Write(std::vector<std::uint8_t>{1, 2, 3});
  (void)SaveItem(item);
  const std::string file = folder.Path() + "metadata/chart/p_qvp_c_.lzo";
  ASSERT_TRUE(std::filesystem::exists(file));

  // Contents above what any pack method takes.
  item.Blob().Contents().SetSize(shared::kMaxUnpackedSize + 1);
  const std::string text = SaveItem(item);
  // The failing save deletes the old .lzo file and reports one level-1 message, and its text then
  // loads as empty contents.
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(project.Messages.size(), 1u);
  EXPECT_EQ(project.Messages[0].Level, 1);
  EXPECT_TRUE(LoadedBytes(project, kWindowKindChart, text).empty());

  item.Blob().SetExternalFile(false);
  // Inline, the same failure writes an empty contents element and adds one more message.
  const std::string inlineText = SaveItem(item);
  EXPECT_NE(inlineText.find("<contents></contents>"), std::string::npos);
  EXPECT_EQ(project.Messages.size(), 2u);
}

// Every failed load leaves the blob empty, dropping what it held before.
TEST(BlobItem, BrokenOrMissingContentsLoadEmpty) {
  TTempFolder folder;
  TFakePartsProject project(folder.Path() + "p.qvp");
  TWindowItem& item = AddItem(project, kWindowKindChart, "_c_");
  TDoc external(
      "<root><item_blobcontents><external_file>1</external_file>"
      "<pack_format>2</pack_format></item_blobcontents>"
      "<item_save_blobcontents>1</item_save_blobcontents></root>");
  // The byte 9 lets the check below show that a load clears earlier contents.
  item.Blob().Contents().Write(std::vector<std::uint8_t>{9});
  item.LoadFromXml(&external.Root(), "");  // no side file yet: empty, no message
  EXPECT_TRUE(item.Blob().IsEmpty());
  EXPECT_TRUE(project.Messages.empty());

  std::filesystem::create_directories(folder.Path() + "metadata/chart");
  // pack_format 2 makes the load open the .zlib file; this text cannot be unpacked, which gives
  // one level-1 message.
  WriteFile(folder.Path() + "metadata/chart/p_qvp_c_.zlib", "not zlib data");
  item.LoadFromXml(&external.Root(), "");
  EXPECT_TRUE(item.Blob().IsEmpty());
  ASSERT_EQ(project.Messages.size(), 1u);
  EXPECT_EQ(project.Messages[0].Level, 1);

  // A folder under the side file's name is refused, not read.
  const std::string zlibFile = folder.Path() + "metadata/chart/p_qvp_c_.zlib";
  std::filesystem::remove(zlibFile);
  // A directory of the same name is rejected before any read, with its own message.
  std::filesystem::create_directory(zlibFile);
  item.LoadFromXml(&external.Root(), "");
  EXPECT_TRUE(item.Blob().IsEmpty());
  ASSERT_EQ(project.Messages.size(), 2u);
  EXPECT_NE(project.Messages[1].Text.find("no regular file"), std::string::npos);

  for (const char* contents : {"0A1G", "0500"}) {  // not hex; 5 bytes announced, none there
    TDoc doc(std::string("<root><item_save_blobcontents>1</item_save_blobcontents>"
                         "<item_blobcontents><external_file>0</external_file>"
                         "<pack_format>1</pack_format><contents>") +
             contents + "</contents></item_blobcontents></root>");
    // Both texts fail, each with one message, so the total reaches four.
    item.LoadFromXml(&doc.Root(), "");
    EXPECT_TRUE(item.Blob().IsEmpty()) << contents;
  }
  EXPECT_EQ(project.Messages.size(), 4u);
}

}  // namespace
}  // namespace surpio::runtime
