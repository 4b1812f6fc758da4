/*
 * Keeps one registry of live instances, one call counter and one default object per library, and
 * implements the exports every test plug-in shares. Open copies the default object into a new heap
 * instance and registers it. Each export checks its handle through Live, which accepts only
 * registered pointers, so closed or foreign handles get failure results. The property exports also
 * accept a null handle and then act on the default object, so settings made before Open reach
 * later instances. Macros from fixture.h decide whether the flag, identifier, localization,
 * callback and Test exports exist.
 */
#include "tests/shared/plugin_host/plugins/fixture.h"

#include <set>

namespace surpio::testplugin {
namespace {

// This function-local static is created on first call, and each library has one counter. Every
// export in these files except the count query increments it.
std::uint64_t& Calls() {
  static std::uint64_t calls = 0;
  return calls;
}

// The set holds the raw pointers that Open created. Close erases each pointer before deleting the
// instance.
std::set<TInstance*>& Instances() {
  static std::set<TInstance*> instances;
  return instances;
}

// The default object is the template that Open copies and the target of property calls made with a
// null handle.
TInstance& DefaultObject() {
  static TInstance object;
  return object;
}

}  // namespace

void CountCall() noexcept { ++Calls(); }

// static_cast does not dereference the pointer, and the set lookup compares only pointer values. A
// closed or made-up handle therefore yields null without its memory being touched.
TInstance* Live(void* handle) noexcept {
  auto* instance = static_cast<TInstance*>(handle);
  return Instances().count(instance) != 0 ? instance : nullptr;
}

// A null handle maps to the default object. A non-null but unregistered handle still yields null.
TInstance* LiveOrDefault(void* handle) noexcept {
  return handle == nullptr ? &DefaultObject() : Live(handle);
}

}  // namespace surpio::testplugin

using surpio::testplugin::CountCall;
using surpio::testplugin::Live;
using surpio::testplugin::LiveOrDefault;
using surpio::testplugin::TInstance;

extern "C" SURPIO_EXPORT void* Open() noexcept {
  CountCall();
  try {
    // The copy carries the default object's state: after PropSet(nullptr, 1, 7), a newly opened
    // instance starts with Property1 = 7 instead of 5.
    auto* instance = new TInstance(surpio::testplugin::DefaultObject());
    surpio::testplugin::Instances().insert(instance);
    return instance;
  } catch (...) {
    return nullptr;
  }
}

extern "C" SURPIO_EXPORT bool Close(void* handle) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  // The first Close erases the pointer, so a second Close on the same handle fails here and never
  // deletes twice.
  if (instance == nullptr) return false;
  surpio::testplugin::Instances().erase(instance);
  delete instance;
  return true;
}

extern "C" SURPIO_EXPORT const char16_t* GetDescription() noexcept {
  CountCall();
  // The two-level macro expands the definition before stringizing it. The u"" prefix then makes
  // the joined literal UTF-16, so a description defined as demo becomes u"demo".
  return u"" SURPIO_FIXTURE_STR(SURPIO_FIXTURE_DESCRIPTION);
}

#ifndef SURPIO_FIXTURE_NO_FLAGS
extern "C" SURPIO_EXPORT bool GetFlags(void*, std::uint32_t* flags) noexcept {
  CountCall();
  if (flags == nullptr) return false;
  *flags = (SURPIO_FIXTURE_KIND) | (SURPIO_FIXTURE_FLAGS);
  return true;
}
#endif

#ifdef SURPIO_FIXTURE_ID
extern "C" SURPIO_EXPORT const char16_t* GetID() noexcept {
  CountCall();
  return u"" SURPIO_FIXTURE_STR(SURPIO_FIXTURE_ID);
}
#endif

extern "C" SURPIO_EXPORT std::int32_t GetIntfVersion() noexcept {
  CountCall();
  return surpio::shared::kPluginInterfaceVersion;
}

extern "C" SURPIO_EXPORT std::intptr_t PropGet(void* handle, std::uint32_t index) noexcept {
  // The count is read before CountCall, so the query does not change its own answer. It works for
  // any handle, including foreign ones.
  if (index == surpio::testplugin::kCallCountIndex) {
    return static_cast<std::intptr_t>(surpio::testplugin::Calls());
  }
  CountCall();
  TInstance* instance = LiveOrDefault(handle);
  // Only index 1 is backed by a field; every other index, and any unknown handle, yields 0.
  return instance != nullptr && index == 1 ? instance->Property1 : 0;
}

extern "C" SURPIO_EXPORT bool PropSet(void* handle, std::uint32_t index,
                                      std::intptr_t value) noexcept {
  CountCall();
  TInstance* instance = LiveOrDefault(handle);
  if (instance == nullptr || index != 1) return false;
  instance->Property1 = value;
  return true;
}

extern "C" SURPIO_EXPORT bool PropLoad(void* handle, const char* xml) noexcept {
  CountCall();
  TInstance* instance = LiveOrDefault(handle);
  if (instance == nullptr || xml == nullptr) return false;
  try {
    // The text is stored verbatim with no parsing.
    instance->Config = xml;
    return true;
  } catch (...) {
    return false;
  }
}

// Hands out the loaded text; a text "null" is handed out as a null pointer.
extern "C" SURPIO_EXPORT bool PropSave(void* handle, const char** xml) noexcept {
  CountCall();
  TInstance* instance = LiveOrDefault(handle);
  if (instance == nullptr || xml == nullptr) return false;
  // The literal texts "fail" and "null" act as switches, so tests can drive the failure path and
  // the null-result path.
  if (instance->Config == "fail") return false;
  try {
    // The returned pointer points into SavedConfig, so it stays valid after a later PropLoad until
    // the next PropSave.
    instance->SavedConfig = instance->Config;
    *xml = instance->Config == "null" ? nullptr : instance->SavedConfig.c_str();
    return true;
  } catch (...) {
    return false;
  }
}

// True for the value 42 only, so a test sees that its argument arrived.
extern "C" SURPIO_EXPORT bool PropConfig(void* handle, std::uint32_t value) noexcept {
  CountCall();
  return LiveOrDefault(handle) != nullptr && value == 42;
}

#ifndef SURPIO_FIXTURE_NO_EXTRAS
namespace surpio::testplugin {
namespace {

// This text is library-wide, not per instance, and starts as "<texts/>".
std::string& LocalizationText() {
  static std::string text = "<texts/>";
  return text;
}

}  // namespace
}  // namespace surpio::testplugin

extern "C" SURPIO_EXPORT bool LocalizationLoad(void* handle, const char* xml) noexcept {
  CountCall();
  // Localization accepts only a null handle, and an instance handle is rejected.
  if (handle != nullptr || xml == nullptr) return false;
  try {
    surpio::testplugin::LocalizationText() = xml;
    return true;
  } catch (...) {
    return false;
  }
}

extern "C" SURPIO_EXPORT bool LocalizationSave(void* handle, const char** xml) noexcept {
  CountCall();
  if (handle != nullptr || xml == nullptr) return false;
  *xml = surpio::testplugin::LocalizationText().c_str();
  return true;
}

extern "C" SURPIO_EXPORT bool SetCallbackTarget(void* handle, void* target) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return false;
  // Target is passed as the first argument to both callbacks. It must be set before SetLogCallback
  // or SetProgressCallback for their immediate calls to carry it.
  instance->Target = target;
  return true;
}

// Greets the new callback at once so a test sees the call arrive.
extern "C" SURPIO_EXPORT bool SetLogCallback(void* handle,
                                             surpio::shared::TPluginLogCallback callback) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return false;
  instance->Log = callback;
  // The fixed level 5 and a text holding é let a test check that non-ASCII UTF-16 arrives intact.
  if (callback != nullptr) callback(instance->Target, 5, u"log \u00e9");
  return true;
}

extern "C" SURPIO_EXPORT bool SetProgressCallback(
    void* handle, surpio::shared::TPluginProgressCallback callback) noexcept {
  CountCall();
  TInstance* instance = Live(handle);
  if (instance == nullptr) return false;
  instance->Progress = callback;
  if (callback != nullptr) callback(instance->Target, u"caption", 1, 3, u"text");
  return true;
}

extern "C" SURPIO_EXPORT bool Test(void* handle, const char16_t* fileName) noexcept {
  CountCall();
  if (Live(handle) == nullptr || fileName == nullptr) return false;
  const std::u16string name(fileName);
  // Test validates the handle but does not use the instance. The suffix rule matches Decode:
  // exact, case-sensitive ".tst".
  return name.size() >= 4 && name.compare(name.size() - 4, 4, u".tst") == 0;
}
#endif
