#pragma once
// TPageFrames: the window's device pages as frames: the four input pages,
// and per output slot the output page, its status page and its schedule
// group, with the separators between them. Outputs 1 to 6 always have their
// frames; 7 to 12 only while the remote outputs are shown. It makes, places,
// links and frees the frames and fills the window's page slots; the window
// adds its own steps around showing and hiding. GUI thread only.

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "desktop/pages/input_frame.h"
#include "desktop/pages/out_stat_frame.h"
#include "desktop/pages/page_frame.h"
#include "desktop/shell/items/page_seam.h"
#include "desktop/stats/in_stat_frame.h"

class QFrame;
class QScrollArea;
class QWidget;

namespace surpio::desk {

// Where the frames go (controls of the window).
struct TPagePlaces {
  QWidget* InputPanel = nullptr;     // PNInputSettings: inputs 0 to 2
  QWidget* FBPanel = nullptr;        // PNANDISettings: input 3
  QWidget* InStatPanel = nullptr;    // PNANDI: input 3's status
  QScrollArea* OutputBox = nullptr;  // SBOS
  QWidget* OutputContent = nullptr;
  QScrollArea* StatusBox = nullptr;  // SBOSt
  QWidget* StatusContent = nullptr;
  QScrollArea* ScheduleBox = nullptr;  // SBTS
  QWidget* ScheduleContent = nullptr;
};

// Makes the output and schedule pages of a slot (initialised, captioned and
// titled; the schedule group gets its output page), refreshes an output page
// with the regulation flag, and links an output's three frames (any of
// which may be null). A factory without a maker leaves those slots empty.
struct TPageFactory {
  std::function<TPageFrame*(TPageHost&, QWidget* parent, int slot)> Output;
  std::function<TPageFrame*(TPageHost&, QWidget* parent, int slot, TPageFrame* output)> Schedule;
  std::function<void(TPageFrame& output, bool regulation)> RefreshOutput;
  std::function<void(TPageFrame* output, TFrmOutStat* status, TPageFrame* schedule)> Link;
};

class TPageFrames {
 public:
  static constexpr int kOutputs = TPageSlots::kOutputs;
  static constexpr int kLocalOutputs = 6;
  // Design pixels of one output column.
  static constexpr int kColumn = 125;

  // host, pageSlots and the places' controls must outlive this.
  TPageFrames(TPageHost& host, TPageSlots& pageSlots, TPagePlaces places, TPageFactory factory);

  void CreateInputFrames();
  // The status frame of input 3 (the FB input), made once.
  void CreateInStatFrames();
  // Input 3's page tells its status frame its function and name (the name
  // once, empty, now).
  void LinkInputStat();
  // Each makes the missing frames of outputs 0 to 5, or 0 to 11 with
  // remote; after start-up (running) a new frame is initialised at once.
  void CreateOutputFrames(bool remote, bool running);
  void CreateOutStatFrames(bool remote, bool running);
  void CreateTimSchGroupFrames(bool remote, bool running);
  // Links every output slot's frames.
  void LinkOutputs();
  // Frees the frames of outputs 7 to 12 and empties their slots.
  void FreeRemoteFrames();
  // Tells the output and schedule pages whether remote outputs show and
  // sets the two boxes' scroll ranges.
  void SetRemoteOutputsVisible(bool on);

  // The idle refresh, in the window's order: per output slot the status
  // page, the output page (given the regulation flag) and the schedule page.
  void Refresh(bool regulation);
  // The output pages share the height of the tallest.
  void LayoutOutputs();
  // The schedule pages' height becomes the box's range; the separators
  // follow it.
  void LayoutTimeSchedules();

  [[nodiscard]] TFrmInput* Input(int index) const { return FInputs.at(index); }
  // The input status frame of slot index (0: input 3).
  [[nodiscard]] TFrmInStat* InputStat(int index) const { return FInputStats.at(index).data(); }
  [[nodiscard]] TFrmOutStat* OutStat(int slot) const { return FStatus.at(slot); }
  [[nodiscard]] TPageFrame* Output(int slot) const { return FOutputs.at(slot); }
  [[nodiscard]] TPageFrame* Schedule(int slot) const { return FSchedules.at(slot); }
  // The device values of the status frames there are now (outputs and
  // input).
  [[nodiscard]] std::vector<QWidget*> StatusValues() const;

 private:
  [[nodiscard]] bool Wanted(int slot, bool remote) const { return slot < kLocalOutputs || remote; }
  QFrame* NewSeparator(QWidget* parent, int left);

  TPageHost& FHost;
  TPageSlots& FSlots;
  TPagePlaces FPlaces;
  TPageFactory FFactory;
  std::array<TFrmInput*, TPageSlots::kInputs> FInputs{};
  std::array<QPointer<TFrmInStat>, 1> FInputStats{};
  std::array<QPointer<TFrmOutStat>, kOutputs> FStatus{};
  std::array<QPointer<TPageFrame>, kOutputs> FOutputs{};
  std::array<QPointer<TPageFrame>, kOutputs> FSchedules{};
  std::array<QPointer<QFrame>, kOutputs> FOutputSeparators{};
  std::array<QPointer<QFrame>, kOutputs> FScheduleSeparators{};
  bool FRemote = false;
};

}  // namespace surpio::desk
