#pragma once
// The 32-bit codes that the runtime's exported interface carries in place of
// the model's enumerations, and their translation both ways. The runtime
// converts with these at its exports; the desktop program passes the codes.
// Every conversion is total: a code or value outside its table maps to the
// fallback the interface fixes, never to an error.

#include <cstdint>

#include "shared/base/item_names.h"

namespace surpio::shared::qv {

// ---- Booleans ----------------------------------------------------------------

// True only for exactly 1; 2 and -1 are false.
[[nodiscard]] constexpr bool BooleanFromCode(std::int32_t code) noexcept { return code == 1; }
[[nodiscard]] constexpr std::int32_t BooleanToCode(bool value) noexcept { return value ? 1 : 0; }

// ---- Data type and format: the model's numbers, both ways ------------------

enum TDataTypeCode : std::int32_t {
  kDataTypeI8 = idtI8,
  kDataTypeU8 = idtU8,
  kDataTypeI16 = idtI16,
  kDataTypeU16 = idtU16,
  kDataTypeI32 = idtI32,
  kDataTypeU32 = idtU32,
  kDataTypeI64 = idtI64,
  kDataTypeU64 = idtU64,
  kDataTypeF32 = idtF32,
  kDataTypeF64 = idtF64,
  kDataTypeBitField = idtBitField,
  kDataTypeEnumeration = idtEnumeration,
  kDataTypeOther = idtOther,
};

enum TFormatCode : std::int32_t {
  kFormatDec = ifDec,
  kFormatHex = ifHex,
  kFormatBin = ifBin,
  kFormatOct = ifOct,
  kFormatAscii = ifAscii,
  kFormatDate = ifDate,
  kFormatTime = ifTime,
  kFormatDateTime = ifDateTime,
  kFormatHMS = ifHMS,
  kFormatEdit = ifEdit,
  kFormatToggle = ifToggle,
};

[[nodiscard]] constexpr std::int32_t DataTypeToCode(TItemDataType dataType) noexcept {
  return static_cast<std::int32_t>(dataType);
}
// Outside 0..12: idtOther.
[[nodiscard]] constexpr TItemDataType DataTypeFromCode(std::int32_t code) noexcept {
  return code >= 0 && code <= kLastItemDataType ? static_cast<TItemDataType>(code) : idtOther;
}

[[nodiscard]] constexpr std::int32_t FormatToCode(TItemFormat format) noexcept {
  return static_cast<std::int32_t>(format);
}
// Outside 0..10: ifDec.
[[nodiscard]] constexpr TItemFormat FormatFromCode(std::int32_t code) noexcept {
  return code >= 0 && code <= kLastItemFormat ? static_cast<TItemFormat>(code) : ifDec;
}

// ---- Usage: two codes only ----------------------------------------------------

enum TUsageCode : std::int32_t {
  kUsageValue = 0,
  kUsageParam = 1,
};

// A caption item reads as a value item: captions cannot be told apart here.
[[nodiscard]] constexpr std::int32_t UsageToCode(TItemUsage usage) noexcept {
  return usage == iuParam ? kUsageParam : kUsageValue;
}
// 1 is a parameter, every other code a value item; captions cannot be set.
[[nodiscard]] constexpr TItemUsage UsageFromCode(std::int32_t code) noexcept {
  return code == kUsageParam ? iuParam : iuValue;
}

// ---- Read mode of a data-item list ---------------------------------------------

enum TReadModeCode : std::int32_t {
  kReadModeCyclic = 0,
  kReadModeOnDemand = 1,
};

// The list's mode byte: 1 on demand, anything else cyclic.
[[nodiscard]] constexpr std::int32_t ReadModeToCode(std::uint8_t mode) noexcept {
  return mode == 1 ? kReadModeOnDemand : kReadModeCyclic;
}
[[nodiscard]] constexpr std::uint8_t ReadModeFromCode(std::int32_t code) noexcept {
  return code == kReadModeOnDemand ? 1 : 0;
}

// ---- Target mode of a communication profile ------------------------------------

enum TTargetModeCode : std::int32_t {
  kTargetModeNone = 0,
  kTargetModeApplication = 1,
  kTargetModeBootLoader = 2,
};

[[nodiscard]] constexpr std::int32_t TargetModeToCode(std::uint8_t mode) noexcept {
  return mode == 1 || mode == 2 ? static_cast<std::int32_t>(mode) : std::int32_t{kTargetModeNone};
}
[[nodiscard]] constexpr std::uint8_t TargetModeFromCode(std::int32_t code) noexcept {
  return code == 1 || code == 2 ? static_cast<std::uint8_t>(code) : 0;
}

// ---- Connection status ---------------------------------------------------------

enum TConnectionStatusCode : std::int32_t {
  kStatusConnecting = 0,
  kStatusConnected = 1,  // last operation succeeded
  kStatusDisconnecting = 2,
  kStatusDisconnected = 3,
  kStatusNoTargetInfo = 4,  // connected without valid target information
  kStatusLastFailed = 5,    // connected, last operation failed
  kStatusIdle = 6,          // connected and idle
  kStatusLost = 7,          // connection lost without a request
};

// 0..7 pass unchanged, anything else reads as idle.
[[nodiscard]] constexpr std::int32_t ConnectionStatusToCode(std::int32_t status) noexcept {
  return status >= kStatusConnecting && status <= kStatusLost ? status : kStatusIdle;
}

// ---- Events --------------------------------------------------------------------

enum TMessageKindCode : std::int32_t {
  kMessageError = 0,
  kMessageWarning = 1,
  kMessageComLog = 2,
  kMessageInformation = 3,
};

// From the runtime's message level (1 error, 2 warning, 3 communication log,
// 4 and 5 information); any other level is an error.
[[nodiscard]] constexpr std::int32_t MessageKindFromLevel(std::int32_t level) noexcept {
  switch (level) {
    case 2:
      return kMessageWarning;
    case 3:
      return kMessageComLog;
    case 4:
    case 5:
      return kMessageInformation;
    default:
      return kMessageError;
  }
}

enum TProgressStateCode : std::int32_t {
  kProgressBegin = 0,
  kProgressStep = 1,
  kProgressEnd = 2,
};

// 0 and 1 pass, anything else ends.
[[nodiscard]] constexpr std::int32_t ProgressStateToCode(std::int32_t state) noexcept {
  return state == kProgressBegin || state == kProgressStep ? state : kProgressEnd;
}

// The progress kinds the runtime raises (0..16 pass unchanged).
enum TProgressKindCode : std::int32_t {
  kProgressPlugin = 1,
  kProgressDebugInfoUpload = 2,
  kProgressDownload = 3,
  kProgressAppUpload = 4,
  kProgressCollectionRead = 5,
  kProgressCollectionWrite = 6,
  kProgressResetWait = 7,
};

enum TCommandResultCode : std::int32_t {
  kCommandDone = 0,
  kCommandFailed = 1,
};

[[nodiscard]] constexpr std::int32_t CommandResultCode(bool succeeded) noexcept {
  return succeeded ? kCommandDone : kCommandFailed;
}

}  // namespace surpio::shared::qv
