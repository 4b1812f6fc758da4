#pragma once
// Loads a built plug-in library for tests and binds its exports by name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace surpio::testing {

class TPluginLibrary {
 public:
  explicit TPluginLibrary(const std::string& fileName)
      : FPath(std::string(SURPIO_BIN_DIR) + "/" + fileName),
        FHandle(::dlopen(FPath.c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~TPluginLibrary() {
    if (FHandle != nullptr) ::dlclose(FHandle);
  }
  TPluginLibrary(const TPluginLibrary&) = delete;
  TPluginLibrary& operator=(const TPluginLibrary&) = delete;

  [[nodiscard]] bool Loaded() const noexcept { return FHandle != nullptr; }
  [[nodiscard]] const std::string& Path() const noexcept { return FPath; }

  // The export as a function pointer of type Fn; a test failure when missing.
  template <typename Fn>
  Fn* Bind(const char* name) const {
    void* symbol = FHandle != nullptr ? ::dlsym(FHandle, name) : nullptr;
    EXPECT_NE(symbol, nullptr) << "missing export " << name;
    return reinterpret_cast<Fn*>(symbol);
  }

 private:
  std::string FPath;
  void* FHandle;
};

}  // namespace surpio::testing
