#pragma once
// The read and write permissions that the connected firmware's interface
// version and version text grant, and whether the outdated-firmware question
// is due. Each of the two items decides only its own half; reading and
// writing need both, so the order in which they arrive does not matter. No
// Qt.

#include <cstdint>

namespace surpio::desk {

struct TFirmwareChecks {
  bool FReadAllowed = false;
  bool FWriteAllowed = false;
  bool FForeignFirmware = false;   // either item found firmware of another kind
  bool FAskFirmwareUpdate = false; // the question comes at the next idle run
  bool FFirmwareAsked = false;     // asked for this connection
  bool FInterfaceOk = false;       // "DKVersion" of own firmware, 0 or 6
  bool FFirmwareOk = false;        // version text of own firmware, new enough

  // The "DKVersion" value: a top nibble bit marks foreign firmware; own
  // version 0 or 6 is fine, any other own version is outdated and, while
  // connected, makes the question due. Values set while a file is being
  // loaded are the file's, not the device's: they change nothing.
  void CheckInterfaceVersion(std::uint32_t value, bool loadingFile, bool connected);
  // The version text's verdict, alike: own and new enough is fine, own and
  // old is outdated.
  void CheckFirmwareVersion(bool foreign, bool newEnough, bool loadingFile, bool connected);
  // A connection reset: both halves are withheld until the device reports
  // again; with clearQuestion the question may come again.
  void Reset(bool clearQuestion);

 private:
  void Decide();
  bool FInterfaceForeign = false;
  bool FVersionForeign = false;
};

}  // namespace surpio::desk
