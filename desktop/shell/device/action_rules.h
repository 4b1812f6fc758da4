#pragma once
// When each of the main window's actions may run: one pure rule from what
// the window knows now (connection, queue, download, its sequences, the
// firmware's permissions) to the enabled state of all of them, so the idle
// handler sets them in one pass and the rules are tested without a window.
// No Qt.

#include <cstdint>
#include <optional>

namespace surpio::desk {

struct TActionState {
  // The project's connection status; none without a project.
  std::optional<std::int32_t> Status;
  bool CommandQueued = false;
  bool Downloading = false;  // a firmware download queued or running
  bool Reading = false;
  bool Writing = false;
  bool ReadAllowed = false;
  bool WriteAllowed = false;
  bool MainDataReceived = false;  // the main list reports all its data
  std::int32_t TimeSyncCountdown = 0;
};

struct TActionEnabling {
  bool Connect = false;  // also the driver combo
  bool Disconnect = false;
  bool Config = false;
  bool Read = false;
  bool Write = false;
  bool Open = false;
  bool Save = false;
  bool SetDefaults = false;
  bool TimeSync = false;
  bool FWUpdate = false;
  bool ClearErrorLog = false;

  friend bool operator==(const TActionEnabling&, const TActionEnabling&) = default;
};

[[nodiscard]] TActionEnabling ActionRules(const TActionState& state) noexcept;

}  // namespace surpio::desk
