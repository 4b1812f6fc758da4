/*
 * Presents the device's error log as a fixed table of 20 rows and 3 columns. The first column
 * shows the 1-based entry number. The other two ask the date and code callbacks for their row at
 * every data request, so the model stores no texts. Refresh only signals that those two columns
 * changed.
 */
#include "desktop/shell/items/error_log_model.h"

#include "desktop/binding/qv_data_item.h"
#include "desktop/shell/language/message_table.h"
#include "shared/base/packed_date.h"

namespace surpio::desk {

TErrorLogModel::TErrorLogModel(TEntryText dateText, TEntryText codeText, QObject* parent)
    : QAbstractTableModel(parent), FDateText(std::move(dateText)), FCodeText(std::move(codeText)) {}

int TErrorLogModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows or columns.
  return parent.isValid() ? 0 : kEntries;
}

int TErrorLogModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant TErrorLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Column 0 is centered and answers only the display role; the text columns also give their text
  // as a tooltip.
  if (role == Qt::TextAlignmentRole && index.column() == 0) {
    return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
  }
  // A cell narrower than its text still tells it whole.
  if (role != Qt::DisplayRole && (role != Qt::ToolTipRole || index.column() == 0)) return {};
  switch (index.column()) {
    case 0:
      return index.row() + 1;
    case 1:
      // An empty callback gives an empty cell.
      return QString::fromStdString(FDateText ? FDateText(index.row()) : std::string());
    default:
      return QString::fromStdString(FCodeText ? FCodeText(index.row()) : std::string());
  }
}

QVariant TErrorLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) {
    return QAbstractTableModel::headerData(section, orientation, role);
  }
  switch (section) {
    case 0:
      return QString::fromStdString(Message(TMsg::LogIndex));
    case 1:
      return QString::fromStdString(Message(TMsg::LogDate));
    default:
      return QString::fromStdString(Message(TMsg::LogCode));
  }
}

void TErrorLogModel::Refresh() {
  // Column 0 is left out because the entry numbers never change.
  emit dataChanged(index(0, 1), index(kEntries - 1, 2), {Qt::DisplayRole});
}

std::string ErrorLogDateText(TQVDataItem* date) {
  if (date == nullptr) return {};
  // The device's "no date" is the number 0, which is also 1 Jan 2000 00:00:00.
  const auto number = static_cast<std::uint32_t>(date->GetValueAsInt());
  // The item's integer is read as an unsigned 32-bit packed date before the comparison.
  if (number == 0 || number == shared::EncodePackedDateTime(2000, 1, 1, 0, 0, 0)) {
    return Message(TMsg::LogNoDate);
  }
  return date->GetValueAsText();
}

}  // namespace surpio::desk
