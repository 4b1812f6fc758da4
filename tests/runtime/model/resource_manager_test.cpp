/*
 * Tests of the resource manager against a fake project in temporary folders: where its storage
 * folder lies, how it reports stored files that are missing, which names it rejects, and how it
 * copies stored files from another project folder. Each test reads the manager's messages as
 * (level, text) pairs that a TMessages listener collects.
 */
#include "runtime/model/resource_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "shared/base/error.h"
#include "tests/runtime/model/items_test_util.h"

namespace surpio::runtime {
namespace {

namespace fs = std::filesystem;
using testing::TFakePartsProject;
using testing::TTempFolder;

// Collects every message the manager sends, in the order it arrives, so that tests can check both
// count and content.
struct TMessages {
  std::vector<std::pair<int, std::string>> List;
  TResourceManager::TMessageEvent Listener() {
    return [this](std::uint8_t level, const std::string& text) { List.emplace_back(level, text); };
  }
};

// Creates any missing parent folders first, so a test can write a file deep inside a fresh storage
// tree.
void WriteFile(const std::string& path, std::string_view text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ResourceManager, CheckStorageWarnsForMissingStoredFiles) {
  TTempFolder folder;
  TFakePartsProject project(folder.Path() + "p.qvp");
  TMessages messages;
  TResourceManager resources(&project, nullptr, messages.Listener());
  EXPECT_EQ(resources.StorageFolder(false), folder.Path() + "metadata/resources/");
  // An empty manager checks nothing, so the message list stays empty.
  resources.CheckStorage();  // no items: nothing
  resources.Add(std::make_unique<TResourceItem>("Logo", "logo", "png", 1));
  resources.Add(std::make_unique<TResourceItem>("Manual", "manual", "pdf", 1));
  // "Link" has no file on disk but is not reported, so only "Manual" yields a level-2 message.
  resources.Add(std::make_unique<TResourceItem>("Link", "link", "url", 0));
  WriteFile(folder.Path() + "metadata/resources/logo.png", "png");
  resources.CheckStorage();
  ASSERT_EQ(messages.List.size(), 1u);
  EXPECT_EQ(messages.List[0],
            (std::pair<int, std::string>{2, "Resource file not found in project storage: Manual"}));
  EXPECT_EQ(resources.Find("Manual")->StorageFileName(), "manual.pdf");
  // The lookup is case-sensitive: "Manual" is found, "manual" is not.
  EXPECT_EQ(resources.Find("manual"), nullptr);
  // A second item with an existing name is rejected even though its storage name differs.
  EXPECT_THROW(resources.Add(std::make_unique<TResourceItem>("Logo", "b", "png", 1)),
               shared::InvalidArgument);

  // Without a project folder there is no storage (not the working directory).
  project.FileName = "p.qvp";
  // A bare file name leaves no storage folder, so the next check reports both "Logo" and "Manual"
  // as missing.
  EXPECT_EQ(resources.StorageFolder(true), "");
  messages.List.clear();
  resources.CheckStorage();
  EXPECT_EQ(messages.List.size(), 2u);
}

TEST(ResourceManager, StorageNamesArePlainFileNames) {
  // Separators, "..", "." and the empty string are refused as both storage name and extension;
  // dots inside a name are accepted.
  for (const char* name : {"../x", "a/b", "a\\b", "..", ".", ""}) {
    EXPECT_THROW(TResourceItem("r", name, "png", 1), shared::InvalidArgument) << name;
    EXPECT_THROW(TResourceItem("r", "logo", name, 1), shared::InvalidArgument) << name;
  }
  EXPECT_NO_THROW(TResourceItem("r", "..logo", "tar.gz", 1));
}

TEST(ResourceManager, CopyFromFolderCreatesTheNewStorage) {
  TTempFolder oldFolder;
  TTempFolder newFolder;
  TFakePartsProject project(newFolder.Path() + "sub/p.qvp");
  TMessages messages;
  TResourceManager resources(&project, nullptr, messages.Listener());
  resources.Add(std::make_unique<TResourceItem>("Logo", "logo", "png", 1));
  resources.Add(std::make_unique<TResourceItem>("Missing", "gone", "png", 1));
  resources.Add(std::make_unique<TResourceItem>("Loose", "loose", "png", 0));
  const std::string oldLogo = oldFolder.Path() + "metadata/resources/logo.png";
  WriteFile(oldLogo, "new logo");
  WriteFile(oldFolder.Path() + "metadata/resources/loose.png", "x");
  // Fifty hours in the past, so a copy that kept the copy-time stamp would fail the comparison
  // below.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(50);
  fs::last_write_time(oldLogo, stamp);

  resources.CopyFromFolder(oldFolder.Path());
  const std::string newLogo = newFolder.Path() + "sub/metadata/resources/logo.png";
  EXPECT_EQ(ReadText(newLogo), "new logo");
  EXPECT_EQ(fs::last_write_time(newLogo), stamp);
  // Only "logo.png" arrives: "loose.png" exists in the old folder but its item is not copied.
  EXPECT_EQ(newFolder.Files(), std::vector<std::string>{"sub/metadata/resources/logo.png"});
  // The missing source is skipped, then reported by the storage check.
  ASSERT_EQ(messages.List.size(), 1u);
  EXPECT_EQ(messages.List[0].first, 2);

  // A copy that fails is reported; the copied file is replaced.
  WriteFile(oldLogo, "newer logo");
  fs::remove_all(newFolder.Path() + "sub");
  // A plain file named "metadata" keeps the storage folder from being created, so the copy fails.
  WriteFile(newFolder.Path() + "sub/metadata", "blocks the folder");
  messages.List.clear();
  resources.CopyFromFolder(oldFolder.Path());
  // One level-1 copy failure, followed by the storage check's reports for "Logo" and "Missing".
  ASSERT_EQ(messages.List.size(), 3u);
  EXPECT_EQ(messages.List[0],
            (std::pair<int, std::string>{1, "Failed to copy resource file: Logo"}));
  fs::remove(newFolder.Path() + "sub/metadata");
  messages.List.clear();
  resources.CopyFromFolder(oldFolder.Path());
  EXPECT_EQ(ReadText(newLogo), "newer logo");
  // Only "Missing" is still reported once the blocking file is gone.
  EXPECT_EQ(messages.List.size(), 1u);

  // The same folder under another spelling copies nothing onto itself.
  messages.List.clear();
  // The source folder differs only by extra separators, so it names the destination itself and the
  // file keeps its content.
  resources.CopyFromFolder(newFolder.Path() + "sub//");
  EXPECT_EQ(ReadText(newLogo), "newer logo");
  EXPECT_EQ(messages.List.size(), 1u);
}

}  // namespace
}  // namespace surpio::runtime
