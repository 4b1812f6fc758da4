#pragma once
// The error list of the log page as a table model: the header "Error
// index", "Date", "Error code" and one row per entry of the device's error
// log (1 to 20). The texts come from the callbacks at paint time, so the
// view shows the items' latest values after Refresh.

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <string>

namespace surpio::desk {

class TErrorLogModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kEntries = 20;

  // entry: 0-based entry index.
  using TEntryText = std::function<std::string(int entry)>;

  TErrorLogModel(TEntryText dateText, TEntryText codeText, QObject* parent);

  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                    int role) const override;

  // Repaints the rows (an entry's date or code changed).
  void Refresh();

 private:
  TEntryText FDateText;
  TEntryText FCodeText;
};

}  // namespace surpio::desk
