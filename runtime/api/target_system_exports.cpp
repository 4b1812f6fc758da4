// The QVTargetSystem family: what the runtime knows of the connected device,
// read from the project's target record on every call. A view of none reads
// 0, false and empty texts.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/api/export_helpers.h"
#include "runtime/api/qv_target_system.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/qv_api/qv_exports.h"
#include "shared/target_info/target_system.h"

using namespace surpio::runtime;
using surpio::shared::TTargetSystem;
using surpio::shared::qv::BooleanToCode;

namespace {

// Resolves the handle for every export below; anything but a live target-system view fails.
TQVTargetSystem& ViewOf(const void* handle) {
  TQVTargetSystem* view = FindHandle<TQVTargetSystem>(handle);
  Require(view != nullptr, "not a target system handle");
  return *view;
}

// *out := get(record), or 0 for a view of none.
template <class T, class Fn>
bool Get(void* handle, T* out, Fn&& get) noexcept {
  // Target() fails once the project has gone, so get runs only on a live record; a view of none
  // writes T{0} directly, which for the boolean exports skips BooleanToCode.
  return ExportGet(handle, out, ViewOf, [&](TQVTargetSystem& view) -> T {
    const TTargetSystem* target = view.Target();
    // The field is converted to the out type by static_cast, so InfoVersion lands in a uint16_t.
    return target != nullptr ? static_cast<T>(get(*target)) : T{0};
  });
}

template <class Fn>
bool Text(void* handle, TKeptText& kept, char* buffer, int32_t* length, Fn&& get) noexcept {
  // The field is copied into a new string; a view of none gives an empty text.
  return ExportText(handle, kept, buffer, length, ViewOf, [&](TQVTargetSystem& view) {
    const TTargetSystem* target = view.Target();
    return target != nullptr ? std::string(get(*target)) : std::string();
  });
}

}  // namespace

// Always a view of none: it has no project link, so every getter on it reads 0 or an empty text.
bool QVTargetSystemCreate(void** targetSystem) noexcept {
  return ExportCreate(targetSystem, [] { return std::make_unique<TQVTargetSystem>(); });
}

bool QVTargetSystemDestroy(void* targetSystem) noexcept {
  // The handle is destroyed as a TQVTargetSystem.
  return ExportDestroy<TQVTargetSystem>(targetSystem);
}

bool QVTargetSystemGetIQVTargetSystemAppEndAddress(void* targetSystem, int32_t* address) noexcept {
  // The value is only cast to int32_t; no offset or check is applied.
  return Get(targetSystem, address, [](const TTargetSystem& t) { return t.AppEndAddress; });
}

bool QVTargetSystemGetIQVTargetSystemAppStartAddress(void* targetSystem,
                                                     int32_t* address) noexcept {
  return Get(targetSystem, address, [](const TTargetSystem& t) { return t.AppStartAddress; });
}

bool QVTargetSystemGetIQVTargetSystemBaseAddress(void* targetSystem, int32_t* address) noexcept {
  return Get(targetSystem, address, [](const TTargetSystem& t) { return t.BaseAddress; });
}

bool QVTargetSystemGetIQVTargetSystemFeatures(void* targetSystem, int32_t* features) noexcept {
  // Features reaches the host as stored, with no decoding here.
  return Get(targetSystem, features, [](const TTargetSystem& t) { return t.Features; });
}

bool QVTargetSystemGetIQVTargetSystemDebugInfoValid(void* targetSystem, int32_t* valid) noexcept {
  // The flag reaches the host as BooleanToCode's code, not as a raw bool.
  return Get(targetSystem, valid,
             [](const TTargetSystem& t) { return BooleanToCode(t.DebugInfoValid); });
}

bool QVTargetSystemGetIQVTargetSystemDescription(void* targetSystem, char* buffer,
                                                 int32_t* length) noexcept {
  // Each text export keeps its own function-static TKeptText, so Description, InfoSignature and
  // Name never share one.
  static TKeptText kept;
  return Text(targetSystem, kept, buffer, length,
              [](const TTargetSystem& t) { return t.Description; });
}

bool QVTargetSystemGetIQVTargetSystemDebugInfoAddress(void* targetSystem,
                                                      int32_t* address) noexcept {
  // Read whatever DebugInfoValid says, like the size and CRC below; the host checks that flag
  // itself.
  return Get(targetSystem, address, [](const TTargetSystem& t) { return t.DebugInfoAddress; });
}

bool QVTargetSystemGetIQVTargetSystemDebugInfoSize(void* targetSystem, int32_t* size) noexcept {
  return Get(targetSystem, size, [](const TTargetSystem& t) { return t.DebugInfoSize; });
}

bool QVTargetSystemGetIQVTargetSystemDebugInfoCRC(void* targetSystem, int32_t* crc) noexcept {
  return Get(targetSystem, crc, [](const TTargetSystem& t) { return t.DebugInfoCRC; });
}

bool QVTargetSystemGetIQVTargetSystemInfoSignature(void* targetSystem, char* buffer,
                                                   int32_t* length) noexcept {
  static TKeptText kept;
  return Text(targetSystem, kept, buffer, length,
              [](const TTargetSystem& t) { return t.InfoSignature; });
}

bool QVTargetSystemGetIQVTargetSystemInfoVersion(void* targetSystem, uint16_t* version) noexcept {
  // The only getter here with a 16-bit out type.
  return Get(targetSystem, version, [](const TTargetSystem& t) { return t.InfoVersion; });
}

bool QVTargetSystemGetIQVTargetSystemName(void* targetSystem, char* buffer,
                                          int32_t* length) noexcept {
  static TKeptText kept;
  return Text(targetSystem, kept, buffer, length, [](const TTargetSystem& t) { return t.Name; });
}

bool QVTargetSystemGetIQVTargetSystemSubsystemCount(void* targetSystem, int32_t* count) noexcept {
  // Only the count is exported; no export here reads a subsystem.
  return Get(targetSystem, count, [](const TTargetSystem& t) { return t.SubsystemCount; });
}

bool QVTargetSystemGetIQVTargetSystemTargetInfoRead(void* targetSystem, int32_t* read) noexcept {
  // Same BooleanToCode mapping as DebugInfoValid; a view of none writes 0 instead.
  return Get(targetSystem, read,
             [](const TTargetSystem& t) { return BooleanToCode(t.TargetInfoRead); });
}

bool QVTargetSystemGetIQVTargetSystemTargetLoggedOn(void* targetSystem,
                                                    int32_t* loggedOn) noexcept {
  return Get(targetSystem, loggedOn,
             [](const TTargetSystem& t) { return BooleanToCode(t.TargetLoggedOn); });
}

bool QVTargetSystemGetIQVTargetSystemTargetValid(void* targetSystem, int32_t* valid) noexcept {
  // Like the two flags above, a record's false and a view of none can both reach the host.
  return Get(targetSystem, valid,
             [](const TTargetSystem& t) { return BooleanToCode(t.TargetValid); });
}

bool QVTargetSystemGetIQVTargetSystemVerMajor(void* targetSystem, int32_t* version) noexcept {
  // Each version getter reads one field; none combines major and minor.
  return Get(targetSystem, version, [](const TTargetSystem& t) { return t.VerMajor; });
}

bool QVTargetSystemGetIQVTargetSystemVerMinor(void* targetSystem, int32_t* version) noexcept {
  return Get(targetSystem, version, [](const TTargetSystem& t) { return t.VerMinor; });
}

bool QVTargetSystemGetIQVTargetSystemVerMajorBL(void* targetSystem, int32_t* version) noexcept {
  // The BL fields take the same path as the two above.
  return Get(targetSystem, version, [](const TTargetSystem& t) { return t.VerMajorBL; });
}

bool QVTargetSystemGetIQVTargetSystemVerMinorBL(void* targetSystem, int32_t* version) noexcept {
  return Get(targetSystem, version, [](const TTargetSystem& t) { return t.VerMinorBL; });
}
