// The QVComProfile family: one communication profile of a project. A view of
// no profile reads 0 (-1 for the two indexes, an empty text) and ignores
// every setting; its four configuration exports fail.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "runtime/api/export_helpers.h"
#include "runtime/api/qv_com_profile.h"
#include "runtime/model/com_profile.h"
#include "shared/qv_api/qv_codes.h"
#include "shared/qv_api/qv_exports.h"

using namespace surpio::runtime;
using surpio::shared::qv::BooleanFromCode;
using surpio::shared::qv::BooleanToCode;

namespace {

// Every export in this family reaches its view only through this function.
// FindHandle<TQVComProfile> gives null for a handle it does not hold as a profile view, and
// Require turns that into the export's failure with the given message.
TQVComProfile& ViewOf(const void* handle) {
  TQVComProfile* view = FindHandle<TQVComProfile>(handle);
  Require(view != nullptr, "not a communication profile handle");
  return *view;
}

// *out := get(profile), or fallback for a view of no profile.
template <class T, class Fn>
bool Get(void* handle, T* out, T fallback, Fn&& get) noexcept {
  // ViewOf is passed as the resolver, so the handle check runs inside ExportGet. The getter runs
  // only when the view has a profile; otherwise fallback is stored, 0 for counters and flags and
  // -1 for the two active indexes. The static_cast lets a getter return a bool code or an enum
  // code and still fill an int32_t out.
  return ExportGet(handle, out, ViewOf, [&](TQVComProfile& view) -> T {
    TComProfile* profile = view.Profile();
    return profile != nullptr ? static_cast<T>(get(*profile)) : fallback;
  });
}

// set(profile); nothing for a view of no profile.
template <class Fn>
bool Set(void* handle, Fn&& set) noexcept {
  // The setter is skipped rather than failed for a view without a profile, which is how such a
  // view ignores every setting while the call itself still goes through ExportSet.
  return ExportSet(handle, ViewOf, [&](TQVComProfile& view) {
    if (TComProfile* profile = view.Profile()) set(*profile);
  });
}

// The profile of a view that must have one.
TComProfile& ProfileOf(const void* handle) {
  // Unlike Get and Set, the configuration exports need a real profile. A view without one fails
  // through Require here instead of answering with a fallback.
  TComProfile* profile = ViewOf(handle).Profile();
  Require(profile != nullptr, "the view has no profile");
  return *profile;
}

// Stores config at index of configs: 1, or 0 for an index outside the list.
bool LoadConfig(void* handle, TPluginConfigs& (*select)(TComProfile&), int32_t index,
                const char* config, int32_t* ok) noexcept {
  return ExportGuard([&] {
    // select picks the driver list or the protocol list. Being a plain function pointer, it lets
    // one body serve both families.
    TPluginConfigs& configs = select(ProfileOf(handle));
    int32_t& target = Out(ok);
    // Valid indexes run from 0 to Count() - 1. With three configurations, index 3 or -1 stores
    // nothing and writes 0 to *ok, so the caller learns of the bad index while the call itself
    // still succeeds.
    const bool valid = index >= 0 && index < configs.Count();
    if (valid) configs[index].SetConfig(TextIn(config));
    target = BooleanToCode(valid);
  });
}

// The two-call text of the configuration at index: (text, 1), or ("", 0).
bool SaveConfig(void* handle, TPluginConfigs& (*select)(TComProfile&), TKeptText& kept,
                int32_t index, char* buffer, int32_t* length, int32_t* ok) noexcept {
  return ExportGuard([&] {
    TPluginConfigs& configs = select(ProfileOf(handle));
    // The producer yields the text together with the code for *ok, and kept.Serve answers the
    // caller's buffer and length from that pair.
    kept.Serve(buffer, length, ok, [&]() -> std::pair<std::string, int32_t> {
      // An index outside the list gives an empty text and code 0; for example, index 5 of a
      // two-entry list.
      if (index < 0 || index >= configs.Count()) return {std::string(), 0};
      return {configs[index].Config(), 1};
    });
  });
}

// These named functions match the TPluginConfigs& (*)(TComProfile&) parameter of LoadConfig and
// SaveConfig, so each export only names the list it works on.
TPluginConfigs& Drivers(TComProfile& profile) { return profile.Drivers(); }
TPluginConfigs& Protocols(TComProfile& profile) { return profile.Protocols(); }

}  // namespace

bool QVComProfileCreate(void** profile) noexcept {
  // The factory builds a default TQVComProfile, and ExportCreate makes it the handle written to
  // *profile.
  return ExportCreate(profile, [] { return std::make_unique<TQVComProfile>(); });
}

// The type argument tells ExportDestroy which kind of object the handle must name.
bool QVComProfileDestroy(void* profile) noexcept { return ExportDestroy<TQVComProfile>(profile); }

// ---- Configurations ----------------------------------------------------------------

bool QVComProfileIQVComProfileLoadDriverConfig(void* profile, int32_t index, const char* config,
                                               int32_t* ok) noexcept {
  return LoadConfig(profile, Drivers, index, config, ok);
}

bool QVComProfileIQVComProfileSaveDriverConfig(void* profile, int32_t index, char* buffer,
                                               int32_t* length, int32_t* ok) noexcept {
  // This kept text is static, so it is shared by every profile handle and every call of this
  // export. The driver and protocol exports each have their own, so the two texts are held in
  // separate objects.
  static TKeptText kept;
  return SaveConfig(profile, Drivers, kept, index, buffer, length, ok);
}

bool QVComProfileIQVComProfileLoadProtocolConfig(void* profile, int32_t index, const char* config,
                                                 int32_t* ok) noexcept {
  return LoadConfig(profile, Protocols, index, config, ok);
}

bool QVComProfileIQVComProfileSaveProtocolConfig(void* profile, int32_t index, char* buffer,
                                                 int32_t* length, int32_t* ok) noexcept {
  static TKeptText kept;
  return SaveConfig(profile, Protocols, kept, index, buffer, length, ok);
}

// ---- Properties --------------------------------------------------------------------

bool QVComProfileGetIQVComProfileAutoSwitchTargetMode(void* profile, int32_t* autoSwitch) noexcept {
  // Boolean properties cross the interface as codes made by BooleanToCode. The matching setters
  // turn the code back into a bool with BooleanFromCode.
  return Get(profile, autoSwitch, 0,
             [](TComProfile& p) { return BooleanToCode(p.AutoSwitchTargetMode()); });
}

bool QVComProfileSetIQVComProfileAutoSwitchTargetMode(void* profile, int32_t autoSwitch) noexcept {
  return Set(profile,
             [&](TComProfile& p) { p.SetAutoSwitchTargetMode(BooleanFromCode(autoSwitch)); });
}

bool QVComProfileGetIQVComProfileDataFillIn(void* profile, int32_t* bytes) noexcept {
  return Get(profile, bytes, 0, [](TComProfile& p) { return p.DataFillIn(); });
}

bool QVComProfileSetIQVComProfileDataFillIn(void* profile, int32_t bytes) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetDataFillIn(bytes); });
}

bool QVComProfileGetIQVComProfileDriverIndex(void* profile, int32_t* index) noexcept {
  // The fallback is -1 rather than 0, since 0 is a valid index into a non-empty list, as
  // LoadConfig's range shows.
  return Get(profile, index, -1, [](TComProfile& p) { return p.Drivers().ActiveIndex(); });
}

bool QVComProfileSetIQVComProfileDriverIndex(void* profile, int32_t index) noexcept {
  // SetActiveIndex receives the index exactly as given. Any range rule belongs to the list, not to
  // this export.
  return Set(profile, [&](TComProfile& p) { p.Drivers().SetActiveIndex(index); });
}

bool QVComProfileGetIQVComProfileProtocolIndex(void* profile, int32_t* index) noexcept {
  return Get(profile, index, -1, [](TComProfile& p) { return p.Protocols().ActiveIndex(); });
}

bool QVComProfileSetIQVComProfileProtocolIndex(void* profile, int32_t index) noexcept {
  return Set(profile, [&](TComProfile& p) { p.Protocols().SetActiveIndex(index); });
}

bool QVComProfileGetIQVComProfileExpectedTargetName(void* profile, char* buffer,
                                                    int32_t* length) noexcept {
  static TKeptText kept;
  // Text goes through ExportText and its kept-text exchange rather than Get, with ViewOf as the
  // resolver. A view without a profile answers with an empty name.
  return ExportText(profile, kept, buffer, length, ViewOf, [](TQVComProfile& view) {
    TComProfile* p = view.Profile();
    return p != nullptr ? p->ExpectedTargetName() : std::string();
  });
}

bool QVComProfileSetIQVComProfileExpectedTargetName(void* profile, const char* name) noexcept {
  // TextIn converts the caller's C string before the profile stores it.
  return Set(profile, [&](TComProfile& p) { p.SetExpectedTargetName(TextIn(name)); });
}

bool QVComProfileGetIQVComProfileLogCommunication(void* profile, int32_t* log) noexcept {
  return Get(profile, log, 0, [](TComProfile& p) { return BooleanToCode(p.LogCommunication()); });
}

bool QVComProfileSetIQVComProfileLogCommunication(void* profile, int32_t log) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetLogCommunication(BooleanFromCode(log)); });
}

bool QVComProfileGetIQVComProfileMaxCollectionSize(void* profile, int32_t* bytes) noexcept {
  // Sizes, counts and times such as this one pass through as plain int32_t values, with no
  // conversion or range check in this file.
  return Get(profile, bytes, 0, [](TComProfile& p) { return p.MaxCollectionSize(); });
}

bool QVComProfileSetIQVComProfileMaxCollectionSize(void* profile, int32_t bytes) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetMaxCollectionSize(bytes); });
}

bool QVComProfileGetIQVComProfileReadRetryCount(void* profile, int32_t* count) noexcept {
  return Get(profile, count, 0, [](TComProfile& p) { return p.ReadRetryCount(); });
}

bool QVComProfileSetIQVComProfileReadRetryCount(void* profile, int32_t count) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetReadRetryCount(count); });
}

bool QVComProfileGetIQVComProfileReadTargetInfo(void* profile, int32_t* read) noexcept {
  return Get(profile, read, 0, [](TComProfile& p) { return BooleanToCode(p.ReadTargetInfo()); });
}

bool QVComProfileSetIQVComProfileReadTargetInfo(void* profile, int32_t read) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetReadTargetInfo(BooleanFromCode(read)); });
}

bool QVComProfileGetIQVComProfileReconnectCount(void* profile, int32_t* count) noexcept {
  return Get(profile, count, 0, [](TComProfile& p) { return p.ReconnectCount(); });
}

bool QVComProfileSetIQVComProfileReconnectCount(void* profile, int32_t count) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetReconnectCount(count); });
}

bool QVComProfileGetIQVComProfileSortAppSegments(void* profile, int32_t* sort) noexcept {
  return Get(profile, sort, 0, [](TComProfile& p) { return BooleanToCode(p.SortAppSegments()); });
}

bool QVComProfileSetIQVComProfileSortAppSegments(void* profile, int32_t sort) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetSortAppSegments(BooleanFromCode(sort)); });
}

bool QVComProfileGetIQVComProfileTargetMode(void* profile, int32_t* mode) noexcept {
  // The mode is translated through the interface's code table in both directions, so callers see
  // the table's codes and not the enum's own values.
  return Get(profile, mode, 0,
             [](TComProfile& p) { return surpio::shared::qv::TargetModeToCode(p.TargetMode()); });
}

bool QVComProfileSetIQVComProfileTargetMode(void* profile, int32_t mode) noexcept {
  return Set(profile, [&](TComProfile& p) {
    p.SetTargetMode(surpio::shared::qv::TargetModeFromCode(mode));
  });
}

bool QVComProfileGetIQVComProfileThreadSlowDown(void* profile, int32_t* ms) noexcept {
  return Get(profile, ms, 0, [](TComProfile& p) { return p.ThreadSlowDown(); });
}

bool QVComProfileSetIQVComProfileThreadSlowDown(void* profile, int32_t ms) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetThreadSlowDown(ms); });
}

bool QVComProfileGetIQVComProfileWriteRetryCount(void* profile, int32_t* count) noexcept {
  return Get(profile, count, 0, [](TComProfile& p) { return p.WriteRetryCount(); });
}

bool QVComProfileSetIQVComProfileWriteRetryCount(void* profile, int32_t count) noexcept {
  return Set(profile, [&](TComProfile& p) { p.SetWriteRetryCount(count); });
}
