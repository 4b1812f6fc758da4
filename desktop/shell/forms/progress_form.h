#pragma once
// TProgressForm: the progress window. One gauge frame per running operation
// kind, stacked from the top in the order they were started; the window is
// as wide as the widest frame and as high as all of them, and is hidden
// whenever it holds no frame. Owned by the main window. GUI thread only.

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

namespace surpio::desk {

class TProgressFrame;

class TProgressForm : public QDialog {
  Q_OBJECT

 public:
  // How long a finished gauge stays full on screen.
  static constexpr int kFinishPauseMs = 100;

  explicit TProgressForm(QWidget* owner);

  // Finds or makes the kind's frame, restarts its gauge at 0 of maximum with
  // the caption, counts the start and shows the window when show is set.
  void Start(const std::string& kind, int maximum, const std::string& caption, bool show);
  // 0 advances the gauge by one, another value becomes its position; nothing
  // without a frame of the kind.
  void SetProgress(const std::string& kind, int value);
  void SetMax(const std::string& kind, int value);
  // Shows or hides the kind's frame when it is not already so on screen; a
  // show brings the window up, hiding the only frame hides the window.
  void ShowKind(const std::string& kind, bool show);
  // Fills the gauge and counts the start as finished; once no start is left
  // the full gauge stays kFinishPauseMs before its frame goes. Then the frame
  // is freed, and the window is hidden when no frame is left. Nothing without
  // a frame of the kind.
  void Finish(const std::string& kind);
  // The runtime's progress report: the debug information upload, download,
  // collection write and reset wait drive their frames ("write" for the
  // collection write, "event" for the others); other kinds show nothing.
  void ShowRuntimeProgress(std::int32_t kind, std::int32_t state, std::int32_t value,
                           const std::string& caption);

  // The kind's frame, or null.
  [[nodiscard]] TProgressFrame* Frame(const std::string& kind) const;
  // The frames in stacking order.
  [[nodiscard]] std::vector<TProgressFrame*> Frames() const;

 private:
  void Relayout();
  void Remove(TProgressFrame* frame);
  void ShowCentred();
};

}  // namespace surpio::desk
