#pragma once
// The target-information record a device returns to the info command, and the
// per-target state the communication kernel keeps beside it.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shared/base/value128.h"

namespace surpio::shared {

// Features word bits the kernel tests.
inline constexpr std::uint32_t kFeatureAppRunning = 0x1;
inline constexpr std::uint32_t kFeatureDeviceAddress = 0x2;
inline constexpr std::uint32_t kFeatureLoginRequired = 0x100;
inline constexpr std::uint32_t kFeatureRead = 0x200;
inline constexpr std::uint32_t kFeatureWrite = 0x400;
inline constexpr std::uint32_t kFeatureReset = 0x800;
inline constexpr std::uint32_t kFeatureBootLoader = 0x1000;
inline constexpr std::uint32_t kFeatureTerminal = 0x2000;
inline constexpr std::uint32_t kFeatureDownload = 0x8000;
inline constexpr std::uint32_t kFeatureUpload = 0x10000;
// Assumed without valid target information: read, write, reset, boot loader, download.
inline constexpr std::uint32_t kDefaultFeatures = 0x9E00;

// Record layout: the header form starts with "DI", version and subsystem count.
inline constexpr std::size_t kInfoHeaderSize = 8;
inline constexpr std::size_t kHeaderlessTableStart = 28;
// Version the record writer emits, and the size before its text table.
inline constexpr std::uint16_t kInfoWriterVersion = 4;
inline constexpr std::size_t kInfoWriterTableStart = 84;

class TTargetSystem {
 public:
  TTargetSystem() { Clear(); }

  // State and record fields back to their start values.
  void Clear();
  // Record fields to 0 or empty and the state flags to false; keeps the
  // debug-information range when keepDebugInfoRange is set.
  void ClearInfo(bool keepDebugInfoRange);
  // State and record fields of source; not the codec, the reconnect countdown
  // or the last-operation flag.
  void Assign(const TTargetSystem& source);
  void CopyInfo(const TTargetSystem& source);
  [[nodiscard]] bool IsEqual(const TTargetSystem& other) const;
  [[nodiscard]] bool InfoEqual(const TTargetSystem& other) const;
  [[nodiscard]] bool SameDebugInfoRange(const TTargetSystem& other) const noexcept;
  // 1 to 0xFFFFF bytes of packed debug information.
  [[nodiscard]] bool HasDebugInfo() const noexcept;

  // Clears, then fills the record fields when the record is accepted. A record
  // that is too short leaves the object cleared; never throws on its content.
  void Parse(std::span<const std::uint8_t> record);
  // The record in header form, version 4, texts in the order VerText,
  // VerTextBL, Name, Description (empty texts left out).
  [[nodiscard]] std::vector<std::uint8_t> WriteRecord() const;

  // "%.8x_%.8x_%.8x.ddp" of the debug-information address, size and CRC.
  [[nodiscard]] std::string DdpFileName() const;

  [[nodiscard]] std::vector<std::uint8_t> GetDebugInfoData() const { return DebugInfoData; }
  void SetDebugInfoData(std::span<const std::uint8_t> data) {
    DebugInfoData.assign(data.begin(), data.end());
  }

  // Fields carry the system's own names.
  std::uint8_t TargetMode = 1;  // 1 application, 2 boot loader
  std::string AppCodecConfig;
  std::string AppCodecId;
  std::uint32_t AppEndAddress = 0;
  std::uint32_t AppStartAddress = 0;
  std::uint32_t BaseAddress = 0;
  std::vector<std::uint8_t> DebugInfoData;
  bool DebugInfoValid = false;
  std::string Description;
  std::uint32_t DebugInfoAddress = 0;
  std::uint32_t DebugInfoSize = 0;
  std::uint32_t DebugInfoCRC = 0;
  std::uint32_t Features = 0;
  std::string InfoSignature;
  std::uint16_t InfoVersion = 0;
  std::string Name;
  std::int32_t ReconnectCountdown = 0;
  bool ConnectionLost = false;
  std::uint32_t DeviceCommandWord = 0;
  TValue128 Ident1{};
  std::uint32_t SubsystemCount = 0;
  std::int32_t SystemID = -1;
  bool Connected = false;
  bool LastOperationOk = false;
  bool TargetInfoRead = false;
  bool TargetLoggedOn = false;
  std::string LoginPassword;
  std::string LoginUser;
  bool TargetValid = false;
  TValue128 Ident2{};
  std::uint32_t VerMajor = 0;
  std::uint32_t VerMajorBL = 0;
  std::uint32_t VerMinor = 0;
  std::uint32_t VerMinorBL = 0;
  std::string VerText;
  std::string VerTextBL;
};

// True when the record is at least as long as the start of its text table:
// 64, 76 or 84 bytes with the "DI" header (by version), 28 without.
[[nodiscard]] bool IsTargetInfoRecord(std::span<const std::uint8_t> record) noexcept;

// Lines of a record's text table: LF between lines, none after the last; a
// line that starts with a double quote runs to its closing quote, two quotes
// inside standing for one.
[[nodiscard]] std::vector<std::string> SplitInfoTextTable(std::span<const std::uint8_t> table);
// The reverse: texts holding a double quote, LF or NUL are quoted.
[[nodiscard]] std::string JoinInfoTextTable(const std::vector<std::string>& lines);

}  // namespace surpio::shared
