#pragma once
// The read and write permissions that the connected firmware's interface
// version and version text grant, and whether the outdated-firmware question
// is due. No Qt.

#include <cstdint>

namespace surpio::desk {

struct TFirmwareChecks {
  bool FReadAllowed = false;
  bool FWriteAllowed = false;
  bool FForeignFirmware = false;   // the last check found firmware of another kind
  bool FAskFirmwareUpdate = false; // the question comes at the next idle run
  bool FFirmwareAsked = false;     // asked for this connection

  // The "DKVersion" value: a top nibble bit marks foreign firmware; version
  // 0 or 6 (or foreign firmware) decides at once, any other own version
  // blocks reading and writing and, while connected and no file is being
  // loaded, makes the question due.
  void CheckInterfaceVersion(std::uint32_t value, bool loadingFile, bool connected);
  // The version text's verdict: foreign firmware or a new enough version
  // decides at once, an old own version as above.
  void CheckFirmwareVersion(bool foreign, bool newEnough, bool loadingFile, bool connected);

 private:
  void Decide(bool loadingFile, bool connected);
};

}  // namespace surpio::desk
