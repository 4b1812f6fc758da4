#pragma once
// The main window as the configuration sequences see it. GUI thread only.

#include "desktop/shell/device/config_sequences.h"

namespace surpio::desk {

class TMainForm;

class TFormSequenceHost final : public TConfigHost {
 public:
  // form must outlive this; its parts are reached at each call, so this may
  // be made before them.
  explicit TFormSequenceHost(TMainForm& form) : FForm(form) {}

  TCommandGateway* Gateway() override;
  const TPageSlots& Pages() override;
  TQVDataItem* Item(std::string_view title) override;
  TQVDataItemList* MainList() override;
  void StartMainRead() override;
  std::int32_t MainItemCount() override;
  bool MainDataReceived() override;
  void StoreControlsToItems() override;
  void ResetConnectionState(bool clearFirmwareFlags) override;
  bool ResetAfterStore() override;
  bool SumOfPhases() override;
  std::optional<std::int32_t> ConnectionStatus() override;
  void StartProgress(const std::string& kind, int maximum, const std::string& caption,
                     bool show) override;
  void StepProgress(const std::string& kind) override;
  void FinishProgress(const std::string& kind) override;
  void ShowMessage(const std::string& text, TMsgIcon icon) override;
  void After(int ms, std::function<void()> fn) override;
  TTargetFacts Target() override;
  void ShowFirmwareFields(const std::string& type, const std::string& version) override;
  void Disconnect() override;
  void Log(std::int32_t level, const std::string& text) override;

 private:
  TMainForm& FForm;
};

}  // namespace surpio::desk
