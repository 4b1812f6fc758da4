/*
 * Test helpers around the stub runtimes. The linker's --wrap option routes the binding's dlopen
 * and dlsym through wrappers. These record each path and name in one process-wide TLoaderCalls and
 * then forward to the real functions. TStubControl takes an extra reference to an already loaded
 * stub and binds its control exports with the real dlsym, keeping those lookups out of the record.
 * TBoundStub binds the stub as the runtime library, then creates the control and clears the stub's
 * log.
 */
#include "tests/desktop/binding/stub_library.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>

extern "C" {
void* __real_dlopen(const char* path, int flags);
void* __real_dlsym(void* library, const char* name);

// The binding's own dlopen and dlsym calls arrive here (-Wl,--wrap).
void* __wrap_dlopen(const char* path, int flags) {
  // A null path is recorded as an empty text.
  surpio::desk::test::LoaderCalls().Opened.emplace_back(path != nullptr ? path : "");
  return __real_dlopen(path, flags);
}

void* __wrap_dlsym(void* library, const char* name) {
  surpio::desk::test::LoaderCalls().Symbols.emplace_back(name != nullptr ? name : "");
  return __real_dlsym(library, name);
}
}

namespace surpio::desk::test {

TLoaderCalls& LoaderCalls() {
  // A function-local static, built on first use, so a wrapper can record even before any test has
  // started.
  static TLoaderCalls calls;
  return calls;
}

namespace {

template <typename Fn>
Fn Symbol(void* library, const char* name) {
  // The real dlsym, so control lookups are never recorded as calls of the binding.
  void* entry = __real_dlsym(library, name);
  if (entry == nullptr) throw std::runtime_error(std::string("stub lacks ") + name);
  return reinterpret_cast<Fn>(entry);
}

}  // namespace

TStubControl::TStubControl(const std::string& path)
    : FLibrary(__real_dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
  if (FLibrary == nullptr) throw std::runtime_error("stub not loaded: " + path);
  FReset = Symbol<void (*)()>(FLibrary, "StubReset");
  FLog = Symbol<const char* (*)()>(FLibrary, "StubLog");
  FSetResult = Symbol<void (*)(const char*, bool)>(FLibrary, "StubSetResult");
  FSetText = Symbol<void (*)(const char*, const char*)>(FLibrary, "StubSetText");
  FSetNumber = Symbol<void (*)(const char*, std::int64_t)>(FLibrary, "StubSetNumber");
  FRaiseError = Symbol<bool (*)(std::int32_t, const char*)>(FLibrary, "StubRaiseError");
}

// Drops the reference taken in the constructor.
TStubControl::~TStubControl() { ::dlclose(FLibrary); }

std::vector<std::string> TStubControl::Calls() const {
  std::vector<std::string> calls;
  std::istringstream in(FLog());
  // StubLog returns one text with a call per line, and each line becomes one entry.
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

TBoundStub::TBoundStub(const std::string& path) : FLoaded(LoadRuntimeLibrary(path)) {
  if (!FLoaded) throw std::runtime_error("stub does not bind: " + path);
  // Created only once the stub binds, because the control's constructor needs the library already
  // loaded.
  FControl = std::make_unique<TStubControl>(path);
  FControl->Reset();
}

}  // namespace surpio::desk::test
