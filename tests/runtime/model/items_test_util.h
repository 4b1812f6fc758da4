/*
 * Provides shared fixtures for the window-item, file-list and resource tests: a fake project and a
 * throwaway folder on disk. TFakePartsProject owns the four TWindowItemList members and points
 * each back at itself. Their change notifications go into one recorder and their messages into one
 * vector, so a test can check everything the lists reported, in the order they reported it.
 * TTempFolder creates a unique folder when constructed, lists the files inside it, and deletes the
 * whole tree when destroyed.
 */
#pragma once
// Helpers of the window-item, file-list and resource tests: a project that
// holds the four window-item lists and records what they report, and a
// temporary folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/model/parts_project.h"
#include "runtime/model/window_item_list.h"
#include "shared/base/paths.h"
#include "tests/runtime/model/records_test_util.h"

namespace surpio::runtime::testing {

class TFakePartsProject final : public TPartsProject {
 public:
  // One recorded ProgressStep call; the defaulted equality lets a test compare whole vectors of
  // steps at once.
  struct TProgress {
    std::string Caption;
    std::uint8_t Kind;
    bool operator==(const TProgress&) const = default;
  };
  struct TMessage {
    std::uint8_t Level;
    std::string Text;
  };

  // The body runs only after every member, including the lists and recorders declared below, has
  // been built, so each list is handed a live project and a live listener.
  explicit TFakePartsProject(std::string fileName = {}) : FileName(std::move(fileName)) {
    for (TWindowItemList* list : {&Tables, &Charts, &Desktops, &Scripts}) {
      list->SetProject(this);
      // All four lists share one recorder, so Changes interleaves their notifications in the order
      // they happened.
      list->SetOnChange(Changes.Listener());
      list->SetOnMessage([this](std::uint8_t level, const std::string& text) {
        Messages.push_back({level, text});
      });
    }
  }

  [[nodiscard]] std::string GetFileName() const override { return FileName; }
  [[nodiscard]] std::string GetDirectory() const override { return shared::ExtractDir(FileName); }
  // Any kind other than the four known ones yields nullptr, which callers must check before use.
  [[nodiscard]] TWindowItemList* WindowListOfKind(std::uint8_t kind) override {
    switch (kind) {
      case kWindowKindTable:
        return &Tables;
      case kWindowKindChart:
        return &Charts;
      case kWindowKindDesktop:
        return &Desktops;
      case kWindowKindScript:
        return &Scripts;
      default:
        return nullptr;
    }
  }
  // A non-zero value fails the current test, but EXPECT does not stop it, so the step is still
  // recorded.
  void ProgressStep(const std::string& caption, std::uint8_t kind, std::int32_t value) override {
    EXPECT_EQ(value, 0);
    Progress.push_back({caption, kind});
  }

  std::string FileName;
  TCodeRecorder Changes;
  std::vector<TMessage> Messages;
  std::vector<TProgress> Progress;
  TWindowItemList Tables{kWindowKindTable};
  TWindowItemList Charts{kWindowKindChart};
  TWindowItemList Desktops{kWindowKindDesktop};
  TWindowItemList Scripts{kWindowKindScript};
};

// A new empty folder (path ending in "/"), removed with everything in it.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = ::testing::TempDir() + "items_XXXXXX";
    // mkdtemp overwrites the six X characters of the buffer in place and creates the folder, so
    // pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern + "/";
  }
  // Copying is deleted so that exactly one object removes the folder.
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    // The error_code overload keeps the destructor from throwing; if removal fails, the folder is
    // simply left behind.
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }

  // Every regular file below the folder, relative to it, sorted.
  [[nodiscard]] std::vector<std::string> Files() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FPath)) {
      if (entry.is_regular_file()) {
        // generic_string uses '/' separators, so the expected names in tests need no per-platform
        // form.
        files.push_back(std::filesystem::relative(entry.path(), FPath).generic_string());
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }

 private:
  std::string FPath;
};

}  // namespace surpio::runtime::testing
