#pragma once
// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace surpio::test {

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "surpio_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = pattern;
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  ~TTempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
  }

  [[nodiscard]] std::string File(std::string_view name) const { return (FPath / name).string(); }
  [[nodiscard]] const std::filesystem::path& Path() const noexcept { return FPath; }
  // The folder text, ending with "/".
  [[nodiscard]] std::string Folder() const { return FPath.string() + "/"; }

 private:
  std::filesystem::path FPath;
};

}  // namespace surpio::test
