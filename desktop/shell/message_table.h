#pragma once
// The program's message table: every text the shell shows that is not a
// control's caption, each with its built-in English text and, where a
// language file may replace it, its language key. Texts are read at the
// moment of use, so a loaded language applies to everything shown afterwards.
// Texts with placeholders are formatted with shared/text's PascalFormat,
// never handed to printf. GUI thread only.

#include <cstdint>
#include <string>
#include <string_view>

namespace surpio::desk {

enum class TMsg : std::uint16_t {
  // Slots without a language key.
  TitleSuffix,       // appended to the window title; empty
  CommNotAssigned,   // "Communication object not assigned."
  RuntimeNotFound,   // "Quovis runtime library not found!"
  SettingsDamaged,   // file, reason, kept copy
  SettingsNotSaved,  // file, reason
  LogNotSaved,       // file, reason
  // Units and words.
  Kw,
  Kwh,
  Volts,
  Second,
  Minute,
  MinuteShort,
  Deg,
  DegCelsius,
  PhaseS,
  LabelPhase,
  WdMon,
  WdTue,
  WdWed,
  WdThu,
  WdFri,
  WdSat,
  WdSun,
  AppVerUnknown,
  PowerPhase,
  PowerNote,
  ProgressProcessing,
  InfGtw,
  InfRtr,
  AndiStats,
  AndiSettings,
  OPrioUnused,
  // Language names, in the order of the language table.
  OseLangEn,
  OseLangCz,
  OseLangDe,
  OseLangPl,
  OseLangUa,
  OseLangOther,
  // Error list.
  LogIndex,
  LogDate,
  LogCode,
  LogNoDate,
  LogNoCode,
  // File filters and questions.
  FltText,
  FltCsv,
  QueryExit,
  QuerySetDefaults,
  // Errors.
  ErrDriver,
  ErrDriverConfigRefused,
  ErrProtocol,
  ErrAppCodec,
  ErrDebugInfoLoader,
  ErrErrorListExport,
  ErrPriorities1,  // the six lines of the priority message
  ErrPriorities2,
  ErrPriorities3,
  ErrPriorities4,
  ErrPriorities5,
  ErrPriorities6,
  ErrConfigWrite,
  ErrIncompatibleDevice,
  // Progress captions and connection states.
  InfConfigReading,
  InfConfigWriting,
  InfConfigWritten,
  InfConnecting,
  InfConnected,
  InfDisconnecting,
  InfDisconnected,
  InfNoResponse,
  InfIdle,
  // Platform texts: message box buttons and log level names.
  BtnYes,
  BtnNo,
  BtnOk,
  LogError,
  LogWarning,
  LogNote,
  LogHint,
  LogInfo,
  LogInputError,
  LogIoError,
  // Measuring input pages.
  LabelFunc,
  IFunc1,
  IFunc2,
  IFunc3,
  IFunc4,
  IFunc5,
  IDir,
  IDirNormal,
  IDirReversed,
  IRatio,
  IReset,
  IImpulses,
  IOffset,
  // Output status pages.
  LoadPower,
  AssumedPower,
  LoadEnergy,
  HintNa,
  HintNn,
  HintCa,
  HintCn,
  HintEa,
  HintEn,
  HintRa,
  HintRn,
  HintXa,
  HintXn,
  Count
};

// The text of the slot now.
[[nodiscard]] const std::string& Message(TMsg id);
// The slot's language key; empty for a slot that no language file fills.
[[nodiscard]] std::string_view MessageKey(TMsg id);

// Replaces the text of the slot with that key (exact, lower case); false when
// no slot has it. The language loader calls it.
bool SetMessageByKey(std::string_view key, std::string text);
// Every slot back to its built-in text.
void ResetMessages();

// Makes the binding's helpers (units, combo entries) read their texts from
// this table. Call once at start; further calls change nothing.
void InstallMessageTable();

}  // namespace surpio::desk
