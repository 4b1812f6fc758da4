#pragma once
// TConfigSequences: reading the device's configuration into the window and
// writing it back, and what the window does with the target information.
// Both sequences run asynchronously: a read ends when the main list reports
// all data received (seen at an idle step), a write advances at each
// completion of its own commands, which it queues through the command
// gateway as their owner, so a completion of anybody else's command never
// moves it. The window is reached only through TConfigHost, so the chain is
// tested with a fake window. GUI thread only.
//
// The write: "EEDisableReg" 1 (step 1) -> the parameters -> [the statistics
// store, step 3, when the statistics page has one pending] -> [the external
// network's store, step 5, while the external-station page exists] ->
// "EEWriteConfig" 1 written and waited for -> a 100 ms pause -> the written
// notice, a connection reset and a read of the target information, whose
// handling reads the configuration again. Any failed completion, any command
// not queued, and a disconnect while waiting end it with one error message.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/shell/device/command_gateway.h"
#include "desktop/shell/forms/message_box.h"

namespace surpio::desk {

class TPageSlots;
class TQVDataItem;
class TQVDataItemList;

// What the runtime read of the connected target.
struct TTargetFacts {
  std::int32_t InfoRead = 0;
  std::int32_t Valid = 0;
  std::int32_t LoggedOn = 0;
  std::string Name;
  std::int32_t MajorBL = 0;
  std::int32_t MinorBL = 0;
};

// The window as the sequences see it.
class TConfigHost {
 public:
  // Null without the runtime (nothing can be queued).
  [[nodiscard]] virtual TCommandGateway* Gateway() = 0;
  [[nodiscard]] virtual const TPageSlots& Pages() = 0;
  // The main item of that title, null when it is not defined.
  [[nodiscard]] virtual TQVDataItem* Item(std::string_view title) = 0;
  // The main list's runtime list, written with the parameters (may be null).
  [[nodiscard]] virtual TQVDataItemList* MainList() = 0;
  // Resets the main list's received flags and reads the whole list.
  virtual void StartMainRead() = 0;
  [[nodiscard]] virtual std::int32_t MainItemCount() = 0;
  [[nodiscard]] virtual bool MainDataReceived() = 0;
  virtual void StoreControlsToItems() = 0;
  virtual void ResetConnectionState(bool clearFirmwareFlags) = 0;
  // CBReset: the device resets after storing.
  [[nodiscard]] virtual bool ResetAfterStore() = 0;
  // The regulation works on the sum of all phases (CoBRegMode index 1).
  [[nodiscard]] virtual bool SumOfPhases() = 0;
  [[nodiscard]] virtual std::optional<std::int32_t> ConnectionStatus() = 0;
  // The progress window's frames ("read", "write").
  virtual void StartProgress(const std::string& kind, int maximum, const std::string& caption,
                             bool show) = 0;
  // Shows the kind's frame and advances its gauge by one.
  virtual void StepProgress(const std::string& kind) = 0;
  virtual void FinishProgress(const std::string& kind) = 0;
  // A message box with the program title and one OK button.
  virtual void ShowMessage(const std::string& text, TMsgIcon icon) = 0;
  // Runs fn once after ms milliseconds, from the event loop.
  virtual void After(int ms, std::function<void()> fn) = 0;
  [[nodiscard]] virtual TTargetFacts Target() = 0;
  // The firmware type and version fields.
  virtual void ShowFirmwareFields(const std::string& type, const std::string& version) = 0;
  // The disconnect action's body.
  virtual void Disconnect() = 0;
  virtual void Log(std::int32_t level, const std::string& text) = 0;

 protected:
  ~TConfigHost() = default;
};

class TConfigSequences final : public TCommandOwner {
 public:
  // The pause between the stored configuration and the read-back.
  static constexpr int kDonePauseMs = 100;
  // "EEWriteConfig"'s wait: the device resets after storing, or not.
  static constexpr std::int32_t kStoreWaitResetMs = 5000;
  static constexpr std::int32_t kStoreWaitMs = 100;

  // host must outlive this.
  explicit TConfigSequences(TConfigHost& host) : FHost(host) {}
  TConfigSequences(const TConfigSequences&) = delete;
  TConfigSequences& operator=(const TConfigSequences&) = delete;

  [[nodiscard]] bool Reading() const noexcept { return FReading; }
  [[nodiscard]] bool Writing() const noexcept { return FWriting; }
  [[nodiscard]] bool ReadDue() const noexcept { return FReadDue; }
  [[nodiscard]] bool WrittenNotice() const noexcept { return FWrittenNotice; }
  [[nodiscard]] std::int32_t ReadItemCount() const noexcept { return FReadItemCount; }
  // Which of the write's item completions is awaited: 1 "EEDisableReg", 3
  // the statistics store, 5 the network store, 0 none of them.
  [[nodiscard]] std::int32_t AwaitedStep() const noexcept;

  // ---- Read ----
  // Runs when forced or when a read is due.
  void StartConfigurationRead(bool force);
  void EndReadProgress();
  // A main item's value arrived: the read progress.
  void ItemArrived();

  // ---- Write ----
  [[nodiscard]] bool CheckOutputPriorities();
  // The Write action: the priority check, the controls into the items, then
  // the chain.
  void Write();
  void StartConfigurationWrite();
  // The parameters (after step 1).
  void WriteStep();
  void WriteEEPROMStep();
  // Starts the pause that ends a stored write.
  void WriteDone();

  // ---- The window's moments ----
  // The idle step: the written notice, the end of a read, a disconnect
  // during a write.
  void Idle();
  // The connection state was reset: a read is due, no item step awaited.
  void ConnectionReset();
  // Every progress ends (a disconnect): no read or write runs any more.
  void Stop();
  // The target information was read (result 0) or not.
  void TargetInfoDone(std::int32_t result);

  void CommandDone(TCommandKind kind, std::int32_t result) override;

 private:
  enum class TStage : std::uint8_t {
    None,
    DisableReg,  // step 1
    Params,
    StatStore,  // step 3
    NetStore,   // step 5
    Store,      // "EEWriteConfig", written and waited for
    DonePause,
  };
  template <class Fn>
  bool Queue(Fn&& queue);
  void AfterStatStore();
  void EndWithError();
  void Abandon();
  void FinishWrite(std::uint32_t write);

  TConfigHost& FHost;
  bool FReadDue = false;
  bool FReading = false;
  bool FWriting = false;
  bool FWrittenNotice = false;
  std::int32_t FReadItemCount = 0;
  TStage FStage = TStage::None;
  std::uint32_t FWriteNumber = 0;  // tells a late pause of an ended write
};

// The gateway's default owner: the completions of commands nobody recorded.
// The target information the runtime reads on connect is handled like the
// sequences' own; a write of the window (time sync, error list) ends there.
class TUnrecordedCompletions final : public TCommandOwner {
 public:
  explicit TUnrecordedCompletions(TConfigSequences& sequences) : FSequences(sequences) {}
  void CommandDone(TCommandKind kind, std::int32_t result) override {
    if (kind == TCommandKind::TargetInfo) FSequences.TargetInfoDone(result);
  }

 private:
  TConfigSequences& FSequences;
};

// The priority message: six lines.
[[nodiscard]] std::string PriorityMessage();

}  // namespace surpio::desk
