#pragma once
// TExtAddStationForm: the dialog that offers a newly detected station: its
// type, MAC, name, configuration name, serial number, firmware version and
// IP address, the station row it is to take, "Add / Replace" and "Ignore".
// The page fills and answers it. GUI thread only.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace surpio::desk {

class TExtAddStationForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TExtAddStationForm(QWidget* parent);

  QLabel* LBType;
  QLineEdit* EDType;
  QLabel* LBMac;
  QLineEdit* EDMac;
  QLabel* LBName;
  QLineEdit* EDName;
  QLabel* LBConfigName;
  QLineEdit* EDConfigName;
  QLabel* LBSN;
  QLineEdit* EDSN;
  QLabel* LBVersion;
  QLineEdit* EDVersion;
  QLabel* LBIP;
  QLineEdit* EDIP;
  QLabel* LBRS;
  QComboBox* CoBRS;
  QPushButton* BUOK;
  QPushButton* BUCancel;
};

}  // namespace surpio::desk
