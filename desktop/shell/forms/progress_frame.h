#pragma once
// TProgressFrame: one running operation of the progress window: its caption
// above a gauge, for one operation kind ("read", "write", "event"). Owned
// and parented by the progress window.

#include <QFrame>
#include <functional>
#include <string>

class QLabel;
class QTimer;

namespace surpio::desk {

class TsGauge;
class TsPanel;

class TProgressFrame : public QFrame {
  Q_OBJECT

 public:
  // The frame's objectName is the kind with every "-" replaced by "_".
  TProgressFrame(const std::string& kind, QWidget* parent);

  [[nodiscard]] const std::string& KindName() const noexcept { return FKindName; }
  // Starts of this kind not finished yet.
  [[nodiscard]] int StartCount() const noexcept { return FStartCount; }
  void SetStartCount(int count) noexcept { FStartCount = count; }

  [[nodiscard]] QLabel* LBCaption() const noexcept { return FCaption; }
  [[nodiscard]] TsGauge* PBBar() const noexcept { return FBar; }
  [[nodiscard]] TsPanel* PNContainer() const noexcept { return FContainer; }

  // The frame goes away after delayMs unless CancelRemoval comes first;
  // whenDue runs then (the frame deletes itself right after it).
  void ScheduleRemoval(int delayMs, std::function<void(TProgressFrame*)> whenDue);
  void CancelRemoval();
  [[nodiscard]] bool RemovalPending() const noexcept { return FRemoval != nullptr; }

 private:
  std::string FKindName;
  int FStartCount = 0;
  QLabel* FCaption;
  TsGauge* FBar;
  TsPanel* FContainer;
  QTimer* FRemoval = nullptr;
};

}  // namespace surpio::desk
