/*
 * Turns the firmware's two reports into read and write permissions. Each Check method updates only
 * its own ok and foreign flags, then Decide recombines all of them, so either report can arrive
 * first. Reset withholds both halves again.
 */
#include "desktop/shell/device/firmware_checks.h"

namespace surpio::desk {

void TFirmwareChecks::CheckInterfaceVersion(std::uint32_t value, bool loadingFile,
                                            bool connected) {
  if (loadingFile) return;
  FInterfaceForeign = (value & 0xF0000000u) != 0;
  // Only the low 16 bits count: 0x00030006 is version 6 and passes, while any value with one of
  // the top four bits set is foreign, whatever its low bits.
  const std::uint32_t version = value & 0xFFFFu;
  FInterfaceOk = !FInterfaceForeign && (version == 0 || version == 6);
  if (!FInterfaceForeign && !FInterfaceOk && connected) FAskFirmwareUpdate = true;
  Decide();
}

void TFirmwareChecks::CheckFirmwareVersion(bool foreign, bool newEnough, bool loadingFile,
                                           bool connected) {
  if (loadingFile) return;
  FVersionForeign = foreign;
  FFirmwareOk = !foreign && newEnough;
  if (!foreign && !newEnough && connected) FAskFirmwareUpdate = true;
  Decide();
}

void TFirmwareChecks::Reset(bool clearQuestion) {
  FInterfaceOk = false;
  FFirmwareOk = false;
  FInterfaceForeign = false;
  FVersionForeign = false;
  if (clearQuestion) {
    FAskFirmwareUpdate = false;
    FFirmwareAsked = false;
  }
  Decide();
}

void TFirmwareChecks::Decide() {
  FForeignFirmware = FInterfaceForeign || FVersionForeign;
  FReadAllowed = FInterfaceOk && FFirmwareOk && !FForeignFirmware;
  FWriteAllowed = FReadAllowed;
}

}  // namespace surpio::desk
