#pragma once
// One library loaded with the dynamic loader and released when the object
// goes. Pointers looked up through it are valid only while it lives.

#include <memory>
#include <string>

namespace surpio::plugin_host {

class TSharedLibrary {
 public:
  // Loads path with every symbol resolved now and kept local to the library.
  // A path without "/" is taken relative to the working folder, never searched
  // for along the library path. Throws IoError with the loader's text.
  explicit TSharedLibrary(const std::string& path);

  // The exported symbol of that exact name, null when the library has none.
  [[nodiscard]] void* Symbol(const char* name) const noexcept;

  // Symbol as a pointer to the function type Fn (a type of the plug-in
  // interface); null when missing.
  template <class Fn>
  [[nodiscard]] Fn* Function(const char* name) const noexcept {
    return reinterpret_cast<Fn*>(Symbol(name));
  }

 private:
  struct TDlClose {
    void operator()(void* handle) const noexcept;
  };
  std::unique_ptr<void, TDlClose> FHandle;
};

}  // namespace surpio::plugin_host
