#pragma once
// Test side of the stub runtimes: their paths, their control exports, and
// what the binding asked of the dynamic loader (the test executable wraps
// dlopen and dlsym).

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/binding/runtime_library.h"

namespace surpio::desk::test {

// The loader's calls since the last Clear, in order.
struct TLoaderCalls {
  std::vector<std::string> Opened;   // dlopen paths
  std::vector<std::string> Symbols;  // dlsym names
  void Clear() {
    Opened.clear();
    Symbols.clear();
  }
};
TLoaderCalls& LoaderCalls();

// The control exports of a loaded stub.
class TStubControl {
 public:
  // path must name a stub library that is loaded already.
  explicit TStubControl(const std::string& path);
  TStubControl(const TStubControl&) = delete;
  TStubControl& operator=(const TStubControl&) = delete;
  ~TStubControl();

  void Reset() const { FReset(); }
  // The recorded calls, one per line.
  [[nodiscard]] std::vector<std::string> Calls() const;
  void SetResult(const std::string& name, bool result) const { FSetResult(name.c_str(), result); }
  void SetText(const std::string& name, const std::string& text) const {
    FSetText(name.c_str(), text.c_str());
  }
  void SetNumber(const std::string& name, std::int64_t value) const {
    FSetNumber(name.c_str(), value);
  }
  bool RaiseError(std::int32_t kind, const char* text) const { return FRaiseError(kind, text); }

 private:
  void* FLibrary;
  void (*FReset)();
  const char* (*FLog)();
  void (*FSetResult)(const char*, bool);
  void (*FSetText)(const char*, const char*);
  void (*FSetNumber)(const char*, std::int64_t);
  bool (*FRaiseError)(std::int32_t, const char*);
};

// A fixture that binds a stub and unloads it afterwards.
class TBoundStub {
 public:
  explicit TBoundStub(const std::string& path = SURPIO_STUB_GOOD);
  ~TBoundStub() { UnloadRuntimeLibrary(); }
  [[nodiscard]] const TStubControl& Stub() const { return *FControl; }

 private:
  bool FLoaded;
  std::unique_ptr<TStubControl> FControl;
};

}  // namespace surpio::desk::test
