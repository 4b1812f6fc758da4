#pragma once
// The small frames the statistics page is built of: the energies of one
// phase group (TFrmPhaseStat), the energy of one output (TFrmOutDayStat) and
// of the FB input (TFrmInDayStat), and the legend of the five statistic
// kinds (TFrmStatLegend). The page fills their edits; the frames only
// caption and colour themselves. GUI thread only.

#include <QFrame>
#include <array>
#include <cstdint>
#include <string>

#include "desktop/shell/controls/toolkit_colors.h"
#include "desktop/widgets/chart_styles.h"

class QLabel;
class QLineEdit;

namespace surpio::desk {

class TFrmPhaseStat : public QFrame {
  Q_OBJECT

 public:
  explicit TFrmPhaseStat(QWidget* parent);

  // The labels take the statistic kinds' current names.
  void LoadLanguage();
  // The edits' background; white leaves the palette's own.
  void SetEditColour(TColor colour);
  // The frame's width in design pixels; the edits reach to 10 before its
  // right edge.
  void SetFrameWidth(int width);

  QLabel* LBPhase;
  QLabel* LBSurplus;
  QLabel* LBConsHT;
  QLabel* LBConsLT;
  QLabel* LBProd;
  QLineEdit* EDSurplus;
  QLineEdit* EDConsHT;
  QLineEdit* EDConsLT;
  QLineEdit* EDProd;
};

class TFrmOutDayStat : public QFrame {
  Q_OBJECT

 public:
  explicit TFrmOutDayStat(QWidget* parent);

  void SetIndex(std::int32_t index) { FIndex = index; }
  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }
  // The label again with the short name of the loaded language and the
  // last name told (the frame is captioned before the language loads).
  void LoadLanguage() { OutputNameChanged(FName); }
  // Listener of the output page's name event: "SSR 1 (Boiler):", or the
  // short name and a colon for an empty name.
  void OutputNameChanged(const std::string& name);

  QLabel* LBOutputName;
  QLineEdit* EDOut;
  QFrame* PNRef;

 private:
  std::int32_t FIndex = 0;
  std::string FName;  // the output page's name, as last told
};

class TFrmInDayStat : public QFrame {
  Q_OBJECT

 public:
  explicit TFrmInDayStat(QWidget* parent);

  void SetIndex(std::int32_t index) { FIndex = index; }
  [[nodiscard]] std::int32_t Index() const noexcept { return FIndex; }

  QLabel* LBInputName;
  QLineEdit* EDIn;
  QFrame* PNRef;

 private:
  std::int32_t FIndex = 0;
};

class TFrmStatLegend : public QFrame {
  Q_OBJECT

 public:
  explicit TFrmStatLegend(QWidget* parent);

  // Label i takes the current name of statistic kind i.
  void LoadLanguage();

  std::array<QFrame*, Helpers::kStatKindCount> Shapes{};
  std::array<QLabel*, Helpers::kStatKindCount> Labels{};
};

}  // namespace surpio::desk
