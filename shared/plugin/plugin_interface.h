#pragma once
// The contract between the runtime and its plug-in libraries: every export's
// C signature, the flags word, the callbacks and the fixed-layout records that
// cross the boundary. Plug-ins and host include this header; nothing else
// declares an export.
//
// Rules every export keeps:
// - C linkage, default visibility, and noexcept: no exception crosses the
//   boundary (catch inside and return the failure result).
// - Calls on an instance take the handle that Open returned first. A handle
//   that is not a live instance gives the failure result (false, null, 0 or
//   the export's "bad handle" code).
// - Descriptive calls (GetDescription, GetFlags, GetID, GetIntfVersion) take
//   no handle or a null one. Configuration calls (PropGet, PropSet, PropLoad,
//   PropSave, PropConfig) with a null handle act on the library's default
//   object, from which every later Open copies its settings. Localization
//   calls take a null handle.
// - Texts handed out (descriptions, identifiers, PropSave results, received
//   data, the segment list, the debug-information tables) stay owned by the
//   plug-in and valid until its next call of the same kind on the same
//   instance, or Close. The caller owns what it passes in.
// - Descriptions, identifiers, connection descriptions and file names are
//   NUL-terminated UTF-16; configuration, localization, log-in texts and the
//   codec's default extension are NUL-terminated UTF-8.
// - Boolean results are one byte (C++ bool).

#include <cstdint>

#include "shared/base/app_segments.h"
#include "shared/plugin/debug_info_tables.h"

#ifndef SURPIO_EXPORT
#define SURPIO_EXPORT __attribute__((visibility("default")))
#endif

namespace surpio::shared {

// ---- Flags word (result of GetFlags) ----------------------------------------

enum TPluginKind : std::uint32_t {
  kPluginKindNone = 0,
  kPluginKindDriver = 1,
  kPluginKindProtocol = 2,
  kPluginKindAppCodec = 3,
  kPluginKindDebugInfo = 4,
};

inline constexpr std::uint32_t kPluginKindMask = 0xFFFF;
// The plug-in offers configuration calls.
inline constexpr std::uint32_t kPluginFlagConfig = 1u << 16;
// Drivers only: the device's reply to a reset or boot-loader command can still
// be read through this driver.
inline constexpr std::uint32_t kPluginFlagReadableAfterReset = 1u << 18;

[[nodiscard]] constexpr std::uint32_t PluginKindOf(std::uint32_t flags) noexcept {
  return flags & kPluginKindMask;
}

// GetIntfVersion of every plug-in of this system.
inline constexpr std::int32_t kPluginInterfaceVersion = 1;

// ---- Callbacks ---------------------------------------------------------------

// The host's functions that a plug-in calls back. Like the exports they must
// not let an exception out: nothing may unwind through the other library.

// Log levels a plug-in reports: 1 error, 2 warning, 3 communication log,
// 5 information. Text is valid only during the call.
using TPluginLogCallback = void (*)(void* target, std::uint8_t level, const char16_t* text);

// State: 0 begin, 1 step, 2 end. Texts are valid only during the call.
using TPluginProgressCallback = void (*)(void* target, const char16_t* caption, std::uint8_t state,
                                         std::int32_t value, const char16_t* text);

// ---- Result codes ------------------------------------------------------------

// Decode and Encode of the application codec.
enum TAppCodecResult : std::int32_t {
  kCodecOk = 0,
  kCodecError = 2,
  kCodecBadHandle = 3,
  kCodecFileMissing = 4,
  kCodecFormatError = 5,
  kCodecChecksumError = 6,
};

// Load of the debug-information loader.
enum TDebugInfoLoadResult : std::uint32_t {
  kDebugInfoLoadOk = 0,
  kDebugInfoLoadException = 1,
  kDebugInfoLoadBadHandle = 2,
  kDebugInfoLoadFileMissing = 3,
  kDebugInfoLoadFormatError = 4,
};

// ---- Export signatures (function types; a bound entry point is a pointer) ----

// Common exports; each plug-in exports the ones it needs.
using TOpenFn = void*() noexcept;  // new instance, null on failure
using TCloseFn = bool(void* handle) noexcept;
using TGetDescriptionFn = const char16_t*() noexcept;
using TGetFlagsFn = bool(void* handle, std::uint32_t* flags) noexcept;  // handle ignored
using TGetIDFn = const char16_t*() noexcept;  // the key of the plug-in's configuration
using TGetIntfVersionFn = std::int32_t() noexcept;
using TLocalizationLoadFn = bool(void* handle, const char* xml) noexcept;
using TLocalizationSaveFn = bool(void* handle, const char** xml) noexcept;
using TPropGetFn = std::intptr_t(void* handle, std::uint32_t index) noexcept;  // 0: unknown index
using TPropSetFn = bool(void* handle, std::uint32_t index, std::intptr_t value) noexcept;
using TPropLoadFn = bool(void* handle, const char* xml) noexcept;
using TPropSaveFn = bool(void* handle, const char** xml) noexcept;
using TPropConfigFn = bool(void* handle, std::uint32_t value) noexcept;
using TSetCallbackTargetFn = bool(void* handle, void* target) noexcept;
using TSetLogCallbackFn = bool(void* handle, TPluginLogCallback callback) noexcept;
using TSetProgressCallbackFn = bool(void* handle, TPluginProgressCallback callback) noexcept;
// Whether the file suits the plug-in.
using TTestFn = bool(void* handle, const char16_t* fileName) noexcept;

// Drivers and protocols.
using TConnectFn = bool(void* handle) noexcept;
using TDisconnectFn = bool(void* handle) noexcept;
using TGetConnectionStatusFn = bool(void* handle) noexcept;  // connected
using TGetConnectionDescriptionFn = const char16_t*(void* handle) noexcept;

// Drivers. DataReceive with *length 0 reads what is waiting and sets *length.
using TDataSendFn = bool(void* handle, const std::uint8_t* data, std::uint32_t length) noexcept;
using TDataReceiveFn = bool(void* handle, const std::uint8_t** data, std::int32_t* length) noexcept;

// Drivers, optional: why the instance's last Connect failed, so that the user
// can be told. A host looks it up by name and calls it only when the driver
// exports it. The result is a TDriverConnectError code, -1 for a handle that
// is not a live instance. *detail (when detail is not null) receives a text
// whose meaning the code gives, owned by the instance until its next
// GetConnectError or Close.
enum TDriverConnectError : std::int32_t {
  kConnectErrorNone = 0,       // the last Connect succeeded, or none failed yet
  kConnectErrorNoPort = 1,     // no port is configured
  kConnectErrorNotFound = 2,   // the port does not exist
  kConnectErrorAccess = 3,     // permission denied; detail: the group that owns
                               // the device file, empty when unknown
  kConnectErrorBusy = 4,       // another program holds the port
  kConnectErrorNotSerial = 5,  // the name is not that of a serial port
  kConnectErrorOther = 6,      // detail: the system's reason
};
using TGetConnectErrorFn = std::int32_t(void* handle, const char16_t** detail) noexcept;

// Protocols.
using TSetDriverFn = bool(void* handle, const char16_t* driverPath) noexcept;
using TOpenDriverFn = bool(void* handle, std::uint8_t reopen) noexcept;
using TDriverPropLoadFn = bool(void* handle, const char* xml) noexcept;
using TDriverPropSaveFn = bool(void* handle, const char** xml) noexcept;
using TDriverPropConfigFn = bool(void* handle, std::uint32_t value) noexcept;
// The protocol plug-in exports this as DriverID; the host looks it up as
// "GetDriverID" (kGetDriverIdExportName) and never depends on finding it.
using TDriverIDFn = const char16_t*(void* handle) noexcept;
using TDataReadFn = bool(void* handle, std::uint32_t systemId, std::uint32_t address,
                         std::uint8_t* buffer, std::uint32_t length) noexcept;
using TDataWriteFn = bool(void* handle, std::uint32_t systemId, std::uint32_t address,
                          const std::uint8_t* data, std::uint32_t length,
                          std::uint8_t wait) noexcept;
using TDownloadFn = bool(void* handle, std::uint32_t systemId, std::uint32_t address,
                         const std::uint8_t* data, std::uint32_t length) noexcept;
using TUploadFn = bool(void* handle, std::uint32_t systemId, std::uint32_t address,
                       std::uint8_t* buffer, std::uint32_t length) noexcept;
// *data receives the target-information bytes (owned by the instance).
using TInfoFn = bool(void* handle, std::uint32_t systemId, const std::uint8_t** data,
                     std::uint32_t* length) noexcept;
using TLoginFn = bool(void* handle, std::uint32_t systemId, const char* user,
                      const char* password) noexcept;
using TResetFn = bool(void* handle, std::uint32_t systemId) noexcept;
using TBootModeFn = bool(void* handle, std::uint32_t systemId) noexcept;
using TTerminalFn = bool(void* handle, std::uint32_t systemId, std::uint8_t raw,
                         const std::uint8_t* data, std::uint32_t length, const std::uint8_t** reply,
                         std::uint32_t* replyLength) noexcept;

// Application codecs. Decode fills the caller's record with the codec's own
// count and segment array (owned by the instance until its next Decode or
// Close). Encode reads the caller's list and keeps no reference to it.
using TDecodeFn = std::int32_t(void* handle, const char16_t* fileName,
                               TAppSegments* segments) noexcept;
using TEncodeFn = std::int32_t(void* handle, const char16_t* fileName,
                               const TAppSegments* segments) noexcept;
using TGetDefaultExtensionFn = const char*() noexcept;  // file mask such as "*.ext"
using TGetFileFilterFn = const char16_t*() noexcept;

// Debug-information loaders. Get returns the tables of the last successful
// Load, owned by the instance until its next Load or Close.
using TLoadFn = std::uint32_t(void* handle, const char16_t* fileName) noexcept;
using TGetFn = TDebugInfoTables*(void* handle) noexcept;

// The name under which the host looks up the protocol's driver identifier.
inline constexpr const char* kGetDriverIdExportName = "GetDriverID";

}  // namespace surpio::shared

// ---- Export declarations for plug-in authors --------------------------------
// A plug-in defines the ones it offers with exactly these types, e.g.
//   extern "C" SURPIO_EXPORT void* Open() noexcept { ... }
// A definition that differs from its declaration does not compile. The host
// binds them by name and never calls them directly.
extern "C" {
SURPIO_EXPORT surpio::shared::TOpenFn Open;
SURPIO_EXPORT surpio::shared::TCloseFn Close;
SURPIO_EXPORT surpio::shared::TGetDescriptionFn GetDescription;
SURPIO_EXPORT surpio::shared::TGetFlagsFn GetFlags;
SURPIO_EXPORT surpio::shared::TGetIDFn GetID;
SURPIO_EXPORT surpio::shared::TGetIntfVersionFn GetIntfVersion;
SURPIO_EXPORT surpio::shared::TLocalizationLoadFn LocalizationLoad;
SURPIO_EXPORT surpio::shared::TLocalizationSaveFn LocalizationSave;
SURPIO_EXPORT surpio::shared::TPropGetFn PropGet;
SURPIO_EXPORT surpio::shared::TPropSetFn PropSet;
SURPIO_EXPORT surpio::shared::TPropLoadFn PropLoad;
SURPIO_EXPORT surpio::shared::TPropSaveFn PropSave;
SURPIO_EXPORT surpio::shared::TPropConfigFn PropConfig;
SURPIO_EXPORT surpio::shared::TSetCallbackTargetFn SetCallbackTarget;
SURPIO_EXPORT surpio::shared::TSetLogCallbackFn SetLogCallback;
SURPIO_EXPORT surpio::shared::TSetProgressCallbackFn SetProgressCallback;
SURPIO_EXPORT surpio::shared::TTestFn Test;
SURPIO_EXPORT surpio::shared::TConnectFn Connect;
SURPIO_EXPORT surpio::shared::TDisconnectFn Disconnect;
SURPIO_EXPORT surpio::shared::TGetConnectionStatusFn GetConnectionStatus;
SURPIO_EXPORT surpio::shared::TGetConnectionDescriptionFn GetConnectionDescription;
SURPIO_EXPORT surpio::shared::TDataSendFn DataSend;
SURPIO_EXPORT surpio::shared::TDataReceiveFn DataReceive;
SURPIO_EXPORT surpio::shared::TGetConnectErrorFn GetConnectError;
SURPIO_EXPORT surpio::shared::TSetDriverFn SetDriver;
SURPIO_EXPORT surpio::shared::TOpenDriverFn OpenDriver;
SURPIO_EXPORT surpio::shared::TDriverPropLoadFn DriverPropLoad;
SURPIO_EXPORT surpio::shared::TDriverPropSaveFn DriverPropSave;
SURPIO_EXPORT surpio::shared::TDriverPropConfigFn DriverPropConfig;
SURPIO_EXPORT surpio::shared::TDriverIDFn DriverID;
SURPIO_EXPORT surpio::shared::TDataReadFn DataRead;
SURPIO_EXPORT surpio::shared::TDataWriteFn DataWrite;
SURPIO_EXPORT surpio::shared::TDownloadFn Download;
SURPIO_EXPORT surpio::shared::TUploadFn Upload;
SURPIO_EXPORT surpio::shared::TInfoFn Info;
SURPIO_EXPORT surpio::shared::TLoginFn Login;
SURPIO_EXPORT surpio::shared::TResetFn Reset;
SURPIO_EXPORT surpio::shared::TBootModeFn BootMode;
SURPIO_EXPORT surpio::shared::TTerminalFn Terminal;
SURPIO_EXPORT surpio::shared::TDecodeFn Decode;
SURPIO_EXPORT surpio::shared::TEncodeFn Encode;
SURPIO_EXPORT surpio::shared::TGetDefaultExtensionFn GetDefaultExtension;
SURPIO_EXPORT surpio::shared::TGetFileFilterFn GetFileFilter;
SURPIO_EXPORT surpio::shared::TLoadFn Load;
SURPIO_EXPORT surpio::shared::TGetFn Get;
}
