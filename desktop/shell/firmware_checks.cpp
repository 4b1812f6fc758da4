/*
 * Sets the read and write permissions from the firmware's interface version or its version
 * verdict; both checks fall back on Decide, which blocks both and makes the update question due
 * only while connected and not loading a file.
 */
#include "desktop/shell/firmware_checks.h"

namespace surpio::desk {

void TFirmwareChecks::CheckInterfaceVersion(std::uint32_t value, bool loadingFile,
                                            bool connected) {
  FForeignFirmware = (value & 0xF0000000u) != 0;
  const std::uint32_t version = value & 0xFFFFu;
  // 0x10000006 is foreign, so both are denied; 0x00000006 allows both; 0x00000005 goes to Decide.
  if (version == 0 || version == 6 || FForeignFirmware) {
    FReadAllowed = !FForeignFirmware;
    FWriteAllowed = !FForeignFirmware;
    return;
  }
  Decide(loadingFile, connected);
}

void TFirmwareChecks::CheckFirmwareVersion(bool foreign, bool newEnough, bool loadingFile,
                                           bool connected) {
  FForeignFirmware = foreign;
  if (foreign || newEnough) {
    FReadAllowed = !foreign;
    FWriteAllowed = !foreign;
    return;
  }
  Decide(loadingFile, connected);
}

void TFirmwareChecks::Decide(bool loadingFile, bool connected) {
  // The question flag is only ever set here, never cleared.
  if (!loadingFile && connected) FAskFirmwareUpdate = true;
  FReadAllowed = false;
  FWriteAllowed = false;
}

}  // namespace surpio::desk
