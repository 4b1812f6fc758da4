/*
 * Maps each TQVProject method onto one runtime export with the project handle first. Commands go
 * through Call, int32 status values through CallGet, and the connection string through CallText.
 * The getters returning void* give raw handles of the project's lists and profile, which callers
 * wrap in TQVPluginList, TQVComProfile or TQVDataItemList.
 */
#include "desktop/binding/qv_project.h"

namespace surpio::desk {

using detail::Call;
using detail::CallGet;
using detail::CallText;
using enum TExportId;

void* TQVProject::AddDataItems() {
  // Returns a new list handle; TDataItemList takes it in through a TQVDataItemList wrapper.
  return CallGet<QVProjectIQVProjectAddDataItems, void*>(Handle());
}

void TQVProject::BuildCollections() { Call<QVProjectIQVProjectBuildCollections>(Handle()); }

void TQVProject::CmdConnect() { Call<QVProjectIQVProjectCmdConnect>(Handle()); }

void TQVProject::CmdDisconnect() { Call<QVProjectIQVProjectCmdDisconnect>(Handle()); }

void TQVProject::CmdDownload(const std::string& packagePath) {
  // The path pointer is valid only during the call.
  Call<QVProjectIQVProjectCmdDownload>(Handle(), packagePath.c_str());
}

void TQVProject::CmdTargetInfo() { Call<QVProjectIQVProjectCmdTargetInfo>(Handle()); }

void TQVProject::CmdWrite(std::int32_t address, const std::uint8_t* data, std::int32_t length) {
  // Pointer and length go through unchanged; data must hold length bytes.
  Call<QVProjectIQVProjectCmdWrite>(Handle(), address, data, length);
}

void TQVProject::CmdWriteAllParams() { Call<QVProjectIQVProjectCmdWriteAllParams>(Handle()); }

std::int32_t TQVProject::GetConnectionFRC() {
  return CallGet<QVProjectGetIQVProjectConnectionFRC, std::int32_t>(Handle());
}

std::int32_t TQVProject::GetConnectionStatus() {
  return CallGet<QVProjectGetIQVProjectConnectionStatus, std::int32_t>(Handle());
}

std::string TQVProject::GetConnectionString() {
  return CallText<QVProjectGetIQVProjectConnectionString>(Handle());
}

void TQVProject::SetDirectory(const std::string& folder) {
  Call<QVProjectSetIQVProjectDirectory>(Handle(), folder.c_str());
}

std::int32_t TQVProject::GetIsCommandQueued() {
  return CallGet<QVProjectGetIQVProjectIsCommandQueued, std::int32_t>(Handle());
}

std::int32_t TQVProject::GetIsDownloadInProgress() {
  return CallGet<QVProjectGetIQVProjectIsDownloadInProgress, std::int32_t>(Handle());
}

void TQVProject::SetDebugInfoFromTarget(std::int32_t fromTarget) {
  Call<QVProjectSetIQVProjectDebugInfoFromTarget>(Handle(), fromTarget);
}

// Drivers, protocols, codecs and debug-info loaders each come from their own export as a plug-in
// list handle.
void* TQVProject::GetDrivers() { return CallGet<QVProjectGetIQVProjectDrivers, void*>(Handle()); }

void* TQVProject::GetProtocols() {
  return CallGet<QVProjectGetIQVProjectProtocols, void*>(Handle());
}

void* TQVProject::GetApplicationCodecs() {
  return CallGet<QVProjectGetIQVProjectApplicationCodecs, void*>(Handle());
}

void* TQVProject::GetDebugInfoLoaders() {
  return CallGet<QVProjectGetIQVProjectDebugInfoLoaders, void*>(Handle());
}

// Raw profile handle; wrapping it in TQVComProfile gives the view's lifetime to the wrapper.
void* TQVProject::GetCurrentProfile() {
  return CallGet<QVProjectGetIQVProjectCurrentProfile, void*>(Handle());
}

void* TQVProject::GetTargetSystem() {
  return CallGet<QVProjectGetIQVProjectTargetSystem, void*>(Handle());
}

}  // namespace surpio::desk
