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

class TQVDataItem;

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

// The date text of an error list entry's date item: empty without the item,
// the message table's "no date" for the device's 0 (which is also 1 Jan 2000
// 00:00:00), else the item's text.
[[nodiscard]] std::string ErrorLogDateText(TQVDataItem* date);

}  // namespace surpio::desk
