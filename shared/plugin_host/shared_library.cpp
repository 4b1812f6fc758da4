/*
 * Wraps the dynamic loader: the constructor either ends up holding an open handle or throws, the
 * deleter closes that handle when the object goes, and Symbol looks names up through it.
 */
#include "shared/plugin_host/shared_library.h"

#include <dlfcn.h>

#include "shared/base/error.h"

namespace surpio::plugin_host {

void TSharedLibrary::TDlClose::operator()(void* handle) const noexcept { ::dlclose(handle); }

TSharedLibrary::TSharedLibrary(const std::string& path) {
  if (path.empty()) throw shared::IoError(path, "no library file named");
  // dlopen searches the library path for a bare name; a plug-in is a file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_LOCAL keeps each plug-in's exports out of the global lookup, since different plug-in
  // kinds export the same names, such as Connect.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    throw shared::IoError(path, why != nullptr ? why : "cannot load library");
  }
  FHandle.reset(handle);
}

void* TSharedLibrary::Symbol(const char* name) const noexcept {
  // With no handle or a null name the answer is null, and dlsym is not called.
  if (!FHandle || name == nullptr) return nullptr;
  return ::dlsym(FHandle.get(), name);
}

}  // namespace surpio::plugin_host
